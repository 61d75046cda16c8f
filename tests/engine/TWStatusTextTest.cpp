/*
 * Checks how status lines are built. TWStatusText::fill puts arguments into a printf-like format
 * that takes %qu, %d, %ld and %@. A TWStatusFormat with its arguments gives an English line whose
 * group count decides singular or plural. lowercaseText lowers UTF-8 text but leaves bytes that
 * are not UTF-8 as they are.
 */
#include "engine/TWStatusText.h"
#include "engine/TWTextCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<TWStatusText::Argument>;

TEST(StatusText, FillsConversionsInOrder) {
    struct Case {
        std::string format;
        Arguments arguments;
        std::string text;
    };
    // %@ inserts its argument without reading it again, so the %d inside "a%db" stays. A
    // conversion left without an argument, an unknown one such as %x, and a lone trailing % are
    // all copied as they are. %% gives one percent sign.
    const Case cases[] = {
        {"Found %qu matches in %qu groups...",
         {std::uint64_t{12}, std::uint64_t{3}},
         "Found 12 matches in 3 groups..."},
        {"%qu", {std::uint64_t{18446744073709551615ull}}, "18446744073709551615"},
        {"Found %d files in %d matching groups (%@).",
         {std::int64_t{5}, std::int64_t{2}, std::string("260 bytes")},
         "Found 5 files in 2 matching groups (260 bytes)."},
        {"checking file %ld of %ld", {std::int64_t{-1}, std::int64_t{9}}, "checking file -1 of 9"},
        {"100%% done", {}, "100% done"},
        {"%d and %d", {std::int64_t{1}}, "1 and %d"}, // no argument left: written as it is
        {"%@ twice %@", {std::string("a%db"), std::string("c")}, "a%db twice c"},
        {"%x stays", {std::int64_t{1}}, "%x stays"},
        {"trailing %", {}, "trailing %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TWStatusText::fill(c.format, c.arguments), c.text);
    }
    // A translated format takes the same arguments.
    TWStatusText status{TWStatusFormat::kFoundMatches, {std::uint64_t{4}, std::uint64_t{1}}};
    EXPECT_EQ(TWStatusText::fill("%qu Treffer in %qu Gruppen...", status.arguments),
              "4 Treffer in 1 Gruppen...");
}

// The English line says "1 matching group" and "2 matching groups"; whole folders are
// counted as folders.
TEST(StatusText, EnglishLinesCountInTheSingularAndThePlural) {
    struct Case {
        TWStatusText status;
        std::string text;
    };
    const std::string size = "8 bytes";
    // A count of 1 takes the singular and a count of 0 takes the plural, as in "0 matching
    // groups".
    const Case cases[] = {
        {{TWStatusFormat::kFoundSummary, {std::int64_t{2}, std::int64_t{1}, size}},
         "Found 2 files in 1 matching group (8 bytes)."},
        {{TWStatusFormat::kFoundSummary, {std::int64_t{0}, std::int64_t{0}, size}},
         "Found 0 files in 0 matching groups (8 bytes)."},
        {{TWStatusFormat::kFoundFoldersSummary, {std::int64_t{2}, std::int64_t{1}, size}},
         "Found 2 folders in 1 matching group (8 bytes)."},
        {{TWStatusFormat::kFoundFilesAndFoldersSummary,
          {std::int64_t{4}, std::int64_t{2}, std::int64_t{2}, size}},
         "Found 4 files and 2 folders in 2 matching groups (8 bytes)."},
        {{TWStatusFormat::kStoppedSummary, {std::int64_t{2}, std::int64_t{1}, size}},
         "Search stopped: found 2 files in 1 matching group (8 bytes) before stopping."},
        {{TWStatusFormat::kFoundMatches, {std::uint64_t{2}, std::uint64_t{1}}},
         "Found 2 matches in 1 group..."},
        {{TWStatusFormat::kFoundPossibleMatches, {std::uint64_t{3}, std::uint64_t{1}}},
         "Found 3 possible matches in 1 group..."},
        {{TWStatusFormat::kCheckingFile, {std::int64_t{1}, std::int64_t{1}}},
         "Finding exact content matches...checking file 1 of 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.status.text(), c.text);
    }
    // pluralArgumentOf gives the zero-based index of the argument that picks singular or plural.
    // For files and folders the arguments are files, folders, groups and size, so it is the group
    // count at index 2. For kSearching, -1 means no argument is counted.
    EXPECT_EQ(TWStatusText::pluralArgumentOf(TWStatusFormat::kFoundFilesAndFoldersSummary), 2);
    EXPECT_EQ(TWStatusText::pluralArgumentOf(TWStatusFormat::kSearching), -1);
}

TEST(TextCase, LowerCaseKeepsBytesThatAreNotUtf8) {
    struct Case {
        std::string text;
        std::string lowered;
    };
    // The literal "A\xFF" "B" is split in two because a hex escape would otherwise take the B as
    // one more hex digit. That case checks that a byte that is not UTF-8 is kept while the letters
    // on either side are lowered.
    const Case cases[] = {
        {"JPG", "jpg"},
        {"Tar.GZ", "tar.gz"},
        {"", ""},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}, // ÉTÉ
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},   // ΣΑ, root locale: no final sigma rule
        {"\xC9XE", "\xC9xe"},                       // Latin-1 byte kept, ASCII lowered
        {"A\xFF"
         "B",
         "a\xFF"
         "b"},
    };
    for (const Case& c : cases) {
        // PrintToString escapes bytes that cannot be printed, so the trace of a failing case stays
        // readable.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(lowercaseText(c.text), c.lowered);
    }
}

} // namespace
