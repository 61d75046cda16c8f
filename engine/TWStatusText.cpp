/*
 * Renders engine status lines. fill substitutes arguments into a printf-like format in one scan.
 * text picks a singular wording for the counting formats when the count that governs them is 1.
 * The counting table ties each plural format to the argument index that decides its form and to
 * its singular English wording. pluralArgumentOf and pluralCount both look formats up in it by
 * exact text.
 */
#include "engine/TWStatusText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

std::string textOf(const TWStatusText::Argument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument))
        return *text;
    if (const auto* number = std::get_if<std::uint64_t>(&argument))
        return std::to_string(*number);
    // The variant holds one of three types, so anything that is neither text nor unsigned is the
    // signed number.
    return std::to_string(std::get<std::int64_t>(argument));
}

// The formats that count, which argument chooses their form, and their singular form.
struct CountingFormat {
    const char* format;
    int countArgument;
    const char* singular;
};
const CountingFormat kCountingFormats[] = {
    {TWStatusFormat::kFoundMatches, 1, "Found %qu matches in %qu group..."},
    {TWStatusFormat::kFoundPossibleMatches, 1, "Found %qu possible matches in %qu group..."},
    {TWStatusFormat::kFoundSummary, 1, "Found %d files in %d matching group (%@)."},
    {TWStatusFormat::kFoundFoldersSummary, 1, "Found %d folders in %d matching group (%@)."},
    {TWStatusFormat::kFoundFilesAndFoldersSummary, 2,
     "Found %d files and %d folders in %d matching group (%@)."},
    {TWStatusFormat::kStoppedSummary, 1,
     "Search stopped: found %d files in %d matching group (%@) before stopping."},
};

// The match compares text, not pointers, so a format copied into a std::string still matches; a
// translated format matches nothing.
const CountingFormat* countingFormatOf(const std::string& format) {
    for (const CountingFormat& counting : kCountingFormats)
        if (format == counting.format)
            return &counting;
    return nullptr;
}

} // namespace

int TWStatusText::pluralArgumentOf(const std::string& format) {
    const CountingFormat* counting = countingFormatOf(format);
    return counting ? counting->countArgument : -1;
}

std::int64_t TWStatusText::pluralCount() const {
    const int index = pluralArgumentOf(format);
    if (index < 0 || static_cast<std::size_t>(index) >= arguments.size())
        return -1;
    const Argument& count = arguments[static_cast<std::size_t>(index)];
    if (const auto* unsignedCount = std::get_if<std::uint64_t>(&count))
        return static_cast<std::int64_t>(std::min<std::uint64_t>(*unsignedCount, INT64_MAX));
    if (const auto* signedCount = std::get_if<std::int64_t>(&count))
        return *signedCount;
    // A text argument in the counting position gives no count.
    return -1;
}

std::string TWStatusText::text() const {
    const CountingFormat* counting = countingFormatOf(format);
    // Example: kFoundSummary with arguments 5, 1 and "3 MB" has count 1 at argument 1, so it gives
    // "Found 5 files in 1 matching group (3 MB)."
    return fill(counting && pluralCount() == 1 ? counting->singular : format, arguments);
}

std::string TWStatusText::fill(const std::string& format, const std::vector<Argument>& arguments) {
    static constexpr std::string_view kConversions[] = {"%qu", "%ld", "%lu", "%u", "%d", "%@"};
    std::string result;
    result.reserve(format.size() + 16);
    std::size_t next = 0;
    std::string_view rest(format);
    // Example: "%d of %d" with the single argument 7 gives "7 of %d". The second conversion finds
    // no argument left and is copied one character at a time.
    while (!rest.empty()) {
        // %% is tested first, so "%%d" gives "%d" and uses up no argument.
        if (rest.substr(0, 2) == "%%") {
            result.push_back('%');
            rest.remove_prefix(2);
            continue;
        }
        bool converted = false;
        for (std::string_view conversion : kConversions) {
            if (rest.substr(0, conversion.size()) == conversion && next < arguments.size()) {
                result += textOf(arguments[next++]);
                rest.remove_prefix(conversion.size());
                converted = true;
                break;
            }
        }
        if (!converted) {
            result.push_back(rest.front());
            rest.remove_prefix(1);
        }
    }
    return result;
}
