#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A status line as the engine hands it to a front end: the English format, which is also the
// key under which a translation is looked up, and its arguments. The formats use %qu and %u
// (unsigned), %d and %ld (signed) and %@ (a text); %% is a percent sign.
struct TWStatusText {
    using Argument = std::variant<std::uint64_t, std::int64_t, std::string>;

    std::string format;
    std::vector<Argument> arguments;

    bool operator==(const TWStatusText&) const = default;

    // The English line, in the singular where the number that chooses the form is 1
    // ("1 matching group").
    std::string text() const;
    // Which argument's number chooses the plural form of lines of this format, or -1 for a
    // format that counts nothing. (Every group holds two items or more, so the files and
    // folders of a line are never one: the groups choose.)
    static int pluralArgumentOf(const std::string& format);
    // That argument's number, or -1.
    std::int64_t pluralCount() const;
    // `format` (for example a translation of this line's format) filled with the arguments
    // in order; a conversion without an argument stays as written.
    static std::string fill(const std::string& format, const std::vector<Argument>& arguments);
};

// The status formats of a search.
namespace TWStatusFormat {
inline constexpr const char* kSearching = "Searching...";
inline constexpr const char* kCleaningUp = "Cleaning up...";
inline constexpr const char* kFoundMatches = "Found %qu matches in %qu groups...";
inline constexpr const char* kFoundPossibleMatches = "Found %qu possible matches in %qu groups...";
inline constexpr const char* kFindingContentMatches = "Finding exact content matches...";
inline constexpr const char* kCheckingFile =
    "Finding exact content matches...checking file %ld of %ld";
inline constexpr const char* kComparingPictures = "Comparing pictures...picture %ld of %ld";
inline constexpr const char* kFoundSummary = "Found %d files in %d matching groups (%@).";
// With whole folders: every group is one of folders or one of files.
inline constexpr const char* kFoundFoldersSummary = "Found %d folders in %d matching groups (%@).";
inline constexpr const char* kFoundFilesAndFoldersSummary =
    "Found %d files and %d folders in %d matching groups (%@).";
inline constexpr const char* kStoppedSummary =
    "Search stopped: found %d files in %d matching groups (%@) before stopping.";
} // namespace TWStatusFormat
