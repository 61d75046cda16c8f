/*
 * Checks how the contents criterion and its reading options come out of the command line.
 * settingsOf parses the arguments and hands the resulting params to
 * TWSearchSettings::readParamDict, and the tests read the flags set there; --readers and
 * --read-order are checked on the parse result itself.
 */
#include "engine/TWSearchSettings.h"
#include "options/TWCommandLine.h"

#include <gtest/gtest.h>

namespace {

// On a failed parse the expectation records it and default settings come back, so later checks
// fail visibly instead of the test stopping.
TWSearchSettings settingsOf(const std::vector<std::string>& arguments) {
    TWCommandLineResult result = parseCommandLine(arguments);
    EXPECT_TRUE(result) << result.error();
    TWSearchSettings settings;
    if (result)
        settings.readParamDict(result->params);
    return settings;
}

TEST(TWCommandLineContentsTest, IdenticalContentsAreTheDefaultCriterion) {
    TWSearchSettings settings = settingsOf({"folder"});
    EXPECT_TRUE(settings.matchContents);
    // Only contents are in the params, yet sizes are expected to match as well.
    EXPECT_TRUE(settings.matchSizes);
    EXPECT_FALSE(settings.matchExactNames);
}

TEST(TWCommandLineContentsTest, ContentsCombineWithOtherCriteria) {
    TWSearchSettings settings =
        settingsOf({"--contents", "--names=exact", "--resource-forks", "f"});
    EXPECT_TRUE(settings.matchContents);
    EXPECT_TRUE(settings.matchExactNames);
    EXPECT_TRUE(settings.matchResourceFork);
    // Another criterion alone no longer implies contents.
    EXPECT_FALSE(settingsOf({"--sizes", "f"}).matchContents);
}

TEST(TWCommandLineContentsTest, ReadersAreParsedAndBounded) {
    struct Case {
        const char* argument;
        unsigned readers; // 0: refused
    };
    // 1 and 64 are the bounds: 0 and 65 are refused, as are an empty value and trailing
    // characters.
    const Case cases[] = {{"--readers=1", 1},  {"--readers=64", 64}, {"--readers=0", 0},
                          {"--readers=65", 0}, {"--readers=", 0},    {"--readers=2x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TWCommandLineResult result = parseCommandLine({c.argument, "f"});
        if (c.readers == 0) {
            EXPECT_FALSE(result);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->readers, c.readers);
        }
    }
    EXPECT_FALSE(parseCommandLine({"--contents=yes"}));
}

TEST(TWCommandLineContentsTest, ReadOrderIsOneOfFour) {
    // Without the option no order is set at all.
    EXPECT_FALSE(parseCommandLine({"f"})->readOrder);
    EXPECT_EQ(parseCommandLine({"--read-order=physical", "f"})->readOrder,
              TWContentsReadOrder::physical);
    EXPECT_EQ(parseCommandLine({"--read-order=listing", "f"})->readOrder,
              TWContentsReadOrder::listing);
    EXPECT_FALSE(parseCommandLine({"--read-order=random", "f"}));
    EXPECT_FALSE(parseCommandLine({"--read-order", "f"}));
}

} // namespace
