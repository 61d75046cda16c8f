/*
 * Turns the two writeback settings, read as kernel text files, into a window in whole seconds;
 * each setting falls back on its own to the kernel default when its text does not parse.
 */
#include "platform/TWWritebackWindow.h"

#include "platform/TWKernelTextFile.h"

#include <charconv>
#include <string>

namespace {

constexpr std::int64_t kDefaultExpireCentiseconds = 3000;
constexpr std::int64_t kDefaultWritebackCentiseconds = 500;
constexpr std::int64_t kTimestampTickSeconds = 3;

std::optional<std::int64_t> centiseconds(std::string_view text) {
    // Trailing newlines and spaces are cut; any other stray character, a negative value or one
    // above 100,000,000 rejects the text.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 100 * 1000 * 1000)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> TWWritebackWindow::seconds(std::string_view expireCentiseconds,
                                                       std::string_view writebackCentiseconds) {
    const std::int64_t expire =
        centiseconds(expireCentiseconds).value_or(kDefaultExpireCentiseconds);
    const std::int64_t writeback =
        centiseconds(writebackCentiseconds).value_or(kDefaultWritebackCentiseconds);
    if (writeback == 0)
        return std::nullopt;
    // Rounded up to whole seconds: the defaults give (2 * (3000 + 500) + 99) / 100 = 70, plus 3 is
    // 73.
    return (2 * (expire + writeback) + 99) / 100 + kTimestampTickSeconds;
}

std::optional<std::int64_t> TWWritebackWindow::ofThisMachine(const char* folder) {
    const std::string base(folder);
    return seconds(readKernelTextFile((base + "/dirty_expire_centisecs").c_str()),
                   readKernelTextFile((base + "/dirty_writeback_centisecs").c_str()));
}
