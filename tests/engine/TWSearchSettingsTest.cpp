/*
 * Tests how TWSearchSettings::readParamDict turns a parameter dictionary into match flags, size
 * bounds and filter lists, and how the list setters keep each filter flag in step with its
 * entries. Each test reads a TWSearchParams into fresh settings through the helper read, then
 * compares fields. The flag test compares the names of every flag that ended up on, so a flag set
 * by mistake also fails. Table-driven cases run under SCOPED_TRACE so that a failure names its
 * case.
 */
#include "engine/TWSearchSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using List = TWParamValue::List;
using Texts = std::vector<std::string>;

// Every flag of the settings, by name, so that a case can say which flags it expects on.
std::vector<std::string> flagsOn(const TWSearchSettings& s) {
    // The table's order is the order of the result, so each case must list its expected flags in
    // this order: "contents" expects matchSizes before matchContents because matchSizes comes
    // first here. A settings flag missing from this table is never checked.
    const std::pair<const char*, bool> flags[] = {
        {"willTreatPackagesAsFiles", s.willTreatPackagesAsFiles},
        {"willIgnoreInvisibles", s.willIgnoreInvisibles},
        {"willFilterSymLinksAndAliases", s.willFilterSymLinksAndAliases},
        {"willFilterSizesLessThan", s.willFilterSizesLessThan},
        {"willFilterSizesGreaterThan", s.willFilterSizesGreaterThan},
        {"willFilterExtensions", s.willFilterExtensions},
        {"willFilterTypes", s.willFilterTypes},
        {"willFilterCreators", s.willFilterCreators},
        {"excludeExtensions", s.excludeExtensions},
        {"excludeTypes", s.excludeTypes},
        {"excludeCreators", s.excludeCreators},
        {"matchModified", s.matchModified},
        {"matchHFSType", s.matchHFSType},
        {"matchHFSCreator", s.matchHFSCreator},
        {"matchExtension", s.matchExtension},
        {"matchExactNames", s.matchExactNames},
        {"matchSimilarNames", s.matchSimilarNames},
        {"matchSizes", s.matchSizes},
        {"matchCreated", s.matchCreated},
        {"matchContents", s.matchContents},
        {"matchResourceFork", s.matchResourceFork},
        {"matchWholeFolders", s.matchWholeFolders},
        {"matchPictures", s.matchPictures},
    };
    std::vector<std::string> on;
    for (const auto& [name, value] : flags)
        if (value)
            on.push_back(name);
    return on;
}

// Starts from default settings, so any flag that is on came from the dictionary; the "empty
// dictionary" case expects every listed flag off by default.
TWSearchSettings read(const TWSearchParams& params) {
    TWSearchSettings settings;
    settings.readParamDict(params);
    return settings;
}

struct FlagCase {
    const char* label;
    TWSearchParams params;
    // Expected flag names, in the order of the table in flagsOn.
    std::vector<std::string> flags;
};

TEST(SearchSettingsReading, KeysTurnOnExactlyTheirFlags) {
    // Presence of a key turns its flag on whatever its value, and contents and whole-folder
    // matching also turn on matchSizes. TWNamesMatch is the exception: only the exact texts
    // "TWExact" or "TWSimilar" count, so an empty text, another case or a list turns nothing on.
    const FlagCase cases[] = {
        {"empty dictionary", {}, {}},
        {"contents", {{"TWContentsMatch", ""}}, {"matchSizes", "matchContents"}},
        {"sizes", {{"TWSizesMatch", ""}}, {"matchSizes"}},
        {"created", {{"TWCreatedMatch", ""}}, {"matchCreated"}},
        {"modified", {{"TWModifiedMatch", ""}}, {"matchModified"}},
        {"type", {{"TWHFSTypeMatch", ""}}, {"matchHFSType"}},
        {"creator", {{"TWHFSCreatorMatch", ""}}, {"matchHFSCreator"}},
        {"extension", {{"TWExtensionMatch", ""}}, {"matchExtension"}},
        {"packages", {{"TWPackageContentsFilter", ""}}, {"willTreatPackagesAsFiles"}},
        {"invisibles", {{"TWInvisiblesFilter", ""}}, {"willIgnoreInvisibles"}},
        {"links", {{"TWSymLinkAliasFilter", ""}}, {"willFilterSymLinksAndAliases"}},
        {"forks", {{"TWExamineResourceForks", ""}}, {"matchResourceFork"}},
        {"whole folders",
         {{"TWWholeFoldersMatch", ""}},
         {"matchSizes", "matchContents", "matchWholeFolders"}},
        {"pictures", {{"TWPicturesMatch", "TWLoose"}}, {"matchPictures"}},
        // Presence alone counts, whatever the value.
        {"presence with a number", {{"TWSizesMatch", 0}}, {"matchSizes"}},
        {"exact names", {{"TWNamesMatch", "TWExact"}}, {"matchExactNames"}},
        {"similar names", {{"TWNamesMatch", "TWSimilar"}}, {"matchSimilarNames"}},
        {"empty name value", {{"TWNamesMatch", ""}}, {}},
        {"name value in other case", {{"TWNamesMatch", "twexact"}}, {}},
        {"name value as list", {{"TWNamesMatch", List{"TWExact"}}}, {}},
        {"unknown key", {{"TWSomethingElse", ""}}, {}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Comparing whole vectors checks both that exactly these flags are on and that they come
        // in table order.
        EXPECT_EQ(flagsOn(read(c.params)), c.flags);
    }
}

// The bound after TWLessThan lands in minimumSize and the one after TWGreaterThan in maximumSize,
// so each bool pairs with the field that follows it.
struct SizeCase {
    const char* label;
    TWParamValue value;
    bool lessThan;
    std::uint64_t minimum;
    bool greaterThan;
    std::uint64_t maximum;
};

TEST(SearchSettingsReading, SizeFilterList) {
    // 5 * 1024^3 = 5,368,709,120, above the 32-bit range, so a bound this size proves 64 bits
    // survive the reading.
    constexpr std::uint64_t kFiveGiB = 5ull * 1024 * 1024 * 1024;
    // The value is read as tag and bound pairs. An odd length drops the whole list, not just its
    // last tag; an unknown tag is skipped together with its bound; a repeated tag keeps its last
    // bound; a bound given as text is ignored.
    const SizeCase cases[] = {
        {"both tags", List{"TWLessThan", 100, "TWGreaterThan", 2000}, true, 100, true, 2000},
        {"greater than 5 GiB keeps 64 bits", List{"TWGreaterThan", kFiveGiB}, false, 0, true,
         kFiveGiB},
        {"less than only", List{"TWLessThan", 7}, true, 7, false, 0},
        {"unknown tag skipped with its bound", List{"TWBetween", 5, "TWGreaterThan", 9}, false, 0,
         true, 9},
        {"last bound of a repeated tag counts", List{"TWLessThan", 1, "TWLessThan", 2}, true, 2,
         false, 0},
        {"odd length ignored", List{"TWLessThan", 100, "TWGreaterThan"}, false, 0, false, 0},
        {"not a list", TWParamValue("TWLessThan"), false, 0, false, 0},
        {"tag in other case", List{"twlessthan", 5}, false, 0, false, 0},
        {"bound that is not a number", List{"TWGreaterThan", "100"}, false, 0, false, 0},
        {"largest unsigned bound", List{"TWGreaterThan", UINT64_MAX}, false, 0, true, UINT64_MAX},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case puts its value under TWSizeFilter alone, so the other flags stay off.
        TWSearchSettings s = read({{"TWSizeFilter", c.value}});
        EXPECT_EQ(s.willFilterSizesLessThan, c.lessThan);
        EXPECT_EQ(s.minimumSize, c.minimum);
        EXPECT_EQ(s.willFilterSizesGreaterThan, c.greaterThan);
        EXPECT_EQ(s.maximumSize, c.maximum);
    }
}

struct FilterListCase {
    const char* label;
    TWParamValue value;
    bool filter;
    bool exclude;
    // The value is expected as a two-element list of a mode text and a list of entries.
    Texts entries;
};

TEST(SearchSettingsReading, FilterListsTakeModeAndEntries) {
    // Only the exact mode "TWExclude" sets exclude; any other mode includes. An empty entry list,
    // a list of fewer than two elements or a value that is not a list leaves the filter off.
    const FilterListCase cases[] = {
        {"include, a leading dot dropped",
         List{"TWInclude", List{"jpg", "JPG", ".png", "."}},
         true,
         false,
         {"jpg", "JPG", "png", "."}},
        {"exclude", List{"TWExclude", List{"tmp"}}, true, true, {"tmp"}},
        {"any other mode includes", List{"TWSomething", List{"a"}}, true, false, {"a"}},
        {"empty mode includes", List{"", List{"a"}}, true, false, {"a"}},
        {"mode in other case includes", List{"twexclude", List{"a"}}, true, false, {"a"}},
        {"empty list turns the filter off", List{"TWInclude", List{}}, false, false, {}},
        {"one element", List{"TWExclude"}, false, false, {}},
        {"no elements", List{}, false, false, {}},
        {"not a list", TWParamValue("TWExclude"), false, false, {}},
    };
    // The same cases run under each of the three keys, and the chained conditionals below pick
    // that key's flag, mode and entries.
    for (const char* key : {"TWExtensionFilter", "TWHFSTypeFilter", "TWHFSCreatorFilter"}) {
        for (const FilterListCase& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.label);
            TWSearchSettings s = read({{key, c.value}});
            bool extensionKey = std::string(key) == "TWExtensionFilter";
            bool typeKey = std::string(key) == "TWHFSTypeFilter";
            bool filter = extensionKey ? s.willFilterExtensions
                          : typeKey    ? s.willFilterTypes
                                       : s.willFilterCreators;
            bool exclude = extensionKey ? s.excludeExtensions
                           : typeKey    ? s.excludeTypes
                                        : s.excludeCreators;
            const Texts& entries = extensionKey ? s.extensions
                                   : typeKey    ? s.hfsTypes
                                                : s.hfsCreators;
            EXPECT_EQ(filter, c.filter);
            EXPECT_EQ(exclude, c.exclude);
            // Type and creator entries come back quoted (see the next test), so for those keys
            // only the count is compared; only extensions are compared text for text.
            if (extensionKey) {
                EXPECT_EQ(entries, c.entries); // as typed, but for a leading dot
            } else {
                EXPECT_EQ(entries.size(), c.entries.size());
            }
            // No other list key was touched.
            EXPECT_EQ(s.willFilterExtensions + s.willFilterTypes + s.willFilterCreators,
                      c.filter ? 1 : 0);
        }
    }
}

TEST(SearchSettingsReading, TypeAndCreatorCodesAreQuoted) {
    // Quotes are added only where missing: "TEXT" becomes "'TEXT'", "'PICT" gains a closing one,
    // "ab'" gains an opening one, and "" and "'" both become "'". Case and a trailing space are
    // kept.
    const Texts typed = {"TEXT", "'PICT", "'8BIM'", "", "'", "ab'", "text "};
    const Texts quoted = {"'TEXT'", "'PICT'", "'8BIM'", "'", "'", "'ab'", "'text '"};
    TWSearchSettings s =
        read({{"TWHFSTypeFilter", List{"TWInclude", List{typed.begin(), typed.end()}}},
              {"TWHFSCreatorFilter", List{"TWExclude", List{typed.begin(), typed.end()}}}});
    EXPECT_EQ(s.hfsTypes, quoted);
    EXPECT_EQ(s.hfsCreators, quoted);
    EXPECT_TRUE(s.willFilterTypes);
    EXPECT_FALSE(s.excludeTypes);
    EXPECT_TRUE(s.willFilterCreators);
    EXPECT_TRUE(s.excludeCreators);
}

TEST(SearchSettingsReading, EntriesThatAreNotTextsAreLeftOut) {
    // The number 5 and the empty list are left out, and the filter stays on because one text entry
    // remains.
    TWSearchSettings s = read({{"TWExtensionFilter", List{"TWInclude", List{"jpg", 5, List{}}}}});
    EXPECT_EQ(s.extensions, Texts{"jpg"});
    EXPECT_TRUE(s.willFilterExtensions);
}

TEST(SearchSettingsReading, ListSettersSetTheirFlagFromTheEntries) {
    TWSearchSettings s;
    // A setter decides the flag from the entries it is given: one entry turns it on, an empty list
    // turns it off again.
    s.setExtensions({"jpg"});
    EXPECT_TRUE(s.willFilterExtensions);
    s.setExtensions({});
    EXPECT_FALSE(s.willFilterExtensions);
    s.setHFSCreators({"ttxt"});
    // setHFSCreators quotes its entries the same way reading does.
    EXPECT_EQ(s.hfsCreators, Texts{"'ttxt'"});
    EXPECT_TRUE(s.willFilterCreators);
}

} // namespace
