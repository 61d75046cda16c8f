#include "platform/TWWritebackWindow.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <gtest/gtest.h>

// Twice the kernel's writeback delay (expiry and wake-up interval, in centiseconds), rounded
// up to seconds, and a tick of three seconds; no window when periodic writeback is off.
TEST(TWWritebackWindowTest, TwiceTheWritebackDelayAndATick) {
    struct Case {
        const char* expire;
        const char* writeback;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"3000\n", "500\n", 73}, // the kernel's defaults
        {"3001", "500", 74},     // rounded up
        {"6000\n", "1500\n", 153},
        {"0\n", "500\n", 13},            // written back at the next wake-up
        {"3000\n", "0\n", std::nullopt}, // periodic writeback off: no bound
        {"", "", 73},                    // unreadable: the defaults
        {"lots", "-5", 73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expire) + "/" + c.writeback);
        EXPECT_EQ(TWWritebackWindow::seconds(c.expire, c.writeback), c.seconds);
    }

    TWFixtureTree tree;
    tree.file("vm/dirty_expire_centisecs", "1000\n");
    tree.file("vm/dirty_writeback_centisecs", "250\n");
    EXPECT_EQ(TWWritebackWindow::ofThisMachine(tree.path("vm").c_str()), 28);
    EXPECT_EQ(TWWritebackWindow::ofThisMachine(),
              TWWritebackWindow::seconds(readFile("/proc/sys/vm/dirty_expire_centisecs"),
                                         readFile("/proc/sys/vm/dirty_writeback_centisecs")));
}
