/*
 * Checks the parser option by option: the params dictionary each criterion, filter and size option
 * yields, the output and program flags, the cache and index options, start paths around --,
 * one-line errors naming the option, the size parser's suffixes and limits, and that the option
 * table, --help and the parser agree. PrintTo lets gtest show TWParamValue readably when an
 * EXPECT_EQ on params fails.
 */
#include "engine/TWSearchSettings.h"
#include "options/TWCommandLine.h"
#include "options/TWOptionTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Parameter values as failure messages show them.
void PrintTo(const TWParamValue& value, std::ostream* out) {
    // Text is quoted, numbers printed bare, and lists recurse with a space after each element, so
    // List{"TWLessThan", 10240} prints as {"TWLessThan" 10240 }.
    if (value.isText()) {
        *out << '"' << value.text() << '"';
    } else if (value.isNumber()) {
        *out << value.number();
    } else {
        *out << '{';
        for (const TWParamValue& element : value.list()) {
            PrintTo(element, out);
            *out << ' ';
        }
        *out << '}';
    }
}

namespace {

using Arguments = std::vector<std::string>;
using List = TWParamValue::List;

// The dictionary that the default criterion (identical contents) adds when no criterion is
// given.
const TWSearchParams kDefaultCriterion = {{"TWContentsMatch", ""}};

// The expected params when only filters or other options that are not criteria are given.
TWSearchParams withDefault(TWSearchParams params) {
    params.insert(kDefaultCriterion.begin(), kDefaultCriterion.end());
    return params;
}

struct OptionCase {
    Arguments arguments;
    TWSearchParams params;
};

TEST(CommandLineParsing, EveryOptionSetsItsKey) {
    // Sizes are stored already multiplied: --min-size=10k becomes TWLessThan 10240, --max-size=2g
    // TWGreaterThan 2147483648, and both together share one list, lower bound first. --pictures
    // alone is at TWNormal strength.
    const OptionCase cases[] = {
        {{}, kDefaultCriterion},
        {{"--names=exact"}, {{"TWNamesMatch", "TWExact"}}},
        {{"--names=similar"}, {{"TWNamesMatch", "TWSimilar"}}},
        {{"--sizes"}, {{"TWSizesMatch", ""}}},
        {{"--contents"}, {{"TWContentsMatch", ""}}},
        {{"--created"}, {{"TWCreatedMatch", ""}}},
        {{"--modified"}, {{"TWModifiedMatch", ""}}},
        {{"--type"}, {{"TWHFSTypeMatch", ""}}},
        {{"--creator"}, {{"TWHFSCreatorMatch", ""}}},
        {{"--extension"}, {{"TWExtensionMatch", ""}}},
        {{"--pictures"}, {{"TWPicturesMatch", "TWNormal"}}},
        {{"--pictures", "--similarity=strict"}, {{"TWPicturesMatch", "TWStrict"}}},
        {{"--similarity=loose", "--pictures", "--modified"},
         {{"TWPicturesMatch", "TWLoose"}, {"TWModifiedMatch", ""}}},
        {{"--names=exact", "--sizes", "--extension"},
         {{"TWNamesMatch", "TWExact"}, {"TWSizesMatch", ""}, {"TWExtensionMatch", ""}}},
        // Filters and the fork option are no criterion: the default one comes with them.
        {{"--resource-forks"}, withDefault({{"TWExamineResourceForks", ""}})},
        {{"--skip-invisible"}, withDefault({{"TWInvisiblesFilter", ""}})},
        {{"--packages-as-files"}, withDefault({{"TWPackageContentsFilter", ""}})},
        {{"--skip-links"}, withDefault({{"TWSymLinkAliasFilter", ""}})},
        // Whole folders imply contents; the search settings see to that.
        {{"--folders"}, withDefault({{"TWWholeFoldersMatch", ""}})},
        {{"--folders", "--names=exact"},
         {{"TWWholeFoldersMatch", ""}, {"TWNamesMatch", "TWExact"}}},
        {{"--min-size=10k"}, withDefault({{"TWSizeFilter", List{"TWLessThan", 10240}}})},
        {{"--max-size=2g"},
         withDefault({{"TWSizeFilter", List{"TWGreaterThan", std::uint64_t{2} << 30}}})},
        {{"--min-size=1", "--max-size=5M"},
         withDefault(
             {{"TWSizeFilter", List{"TWLessThan", 1, "TWGreaterThan", std::uint64_t{5} << 20}}})},
        {{"--include-ext=jpg,JPG"},
         withDefault({{"TWExtensionFilter", List{"TWInclude", List{"jpg", "JPG"}}}})},
        {{"--exclude-ext=tmp"},
         withDefault({{"TWExtensionFilter", List{"TWExclude", List{"tmp"}}}})},
        {{"--include-type=TEXT,PICT"},
         withDefault({{"TWHFSTypeFilter", List{"TWInclude", List{"TEXT", "PICT"}}}})},
        {{"--exclude-type=APPL"},
         withDefault({{"TWHFSTypeFilter", List{"TWExclude", List{"APPL"}}}})},
        {{"--include-creator=ttxt"},
         withDefault({{"TWHFSCreatorFilter", List{"TWInclude", List{"ttxt"}}}})},
        {{"--exclude-creator=MSWD,8BIM"},
         withDefault({{"TWHFSCreatorFilter", List{"TWExclude", List{"MSWD", "8BIM"}}}})},
        // A trailing or doubled comma adds no empty entry, which would stand for "no
        // extension" and quietly take in (or leave out) every file without one.
        {{"--exclude-ext=tmp,,bak,"},
         withDefault({{"TWExtensionFilter", List{"TWExclude", List{"tmp", "bak"}}}})},
        // Repeatable; the paths go on as given, to be resolved when the search starts.
        {{"--exclude-folder=/media/old", "--exclude-folder=~/a b,c"},
         withDefault({{"TWExcludedFolders", List{"/media/old", "~/a b,c"}}})},
        {{"--exclude-folder=cache", "--sizes"},
         {{"TWExcludedFolders", List{"cache"}}, {"TWSizesMatch", ""}}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        TWCommandLineResult result = parseCommandLine(c.arguments);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->params, c.params);
        // Options alone leave no start paths.
        EXPECT_TRUE(result->startPaths.empty());
    }
}

TEST(CommandLineParsing, OutputAndProgramOptions) {
    using Output = TWCommandLineOptions::Output;
    struct Case {
        Arguments arguments;
        Output output;
        bool summary, help, version;
        unsigned readers;
    };
    // The last output format given wins, --summary combines with any of them, and readers stays 0
    // unless set.
    const Case cases[] = {
        {{}, Output::plain, false, false, false, 0},
        {{"--summary"}, Output::plain, true, false, false, 0},
        {{"--json"}, Output::json, false, false, false, 0},
        {{"-0"}, Output::nulSeparated, false, false, false, 0},
        {{"--null", "--summary"}, Output::nulSeparated, true, false, false, 0},
        {{"--json", "-0"}, Output::nulSeparated, false, false, false, 0}, // the last one counts
        {{"-h"}, Output::plain, false, true, false, 0},
        {{"--help"}, Output::plain, false, true, false, 0},
        {{"--version"}, Output::plain, false, false, true, 0},
        {{"--readers=3"}, Output::plain, false, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        TWCommandLineResult result = parseCommandLine(c.arguments);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->output, c.output);
        EXPECT_EQ(result->summary, c.summary);
        EXPECT_EQ(result->showHelp, c.help);
        EXPECT_EQ(result->showVersion, c.version);
        EXPECT_EQ(result->readers, c.readers);
    }
}

TEST(CommandLineParsing, CacheAndIndexOptionsAreNoSearchOptions) {
    struct Case {
        Arguments arguments;
        bool cache, clear;
        std::string index;
    };
    // The index path is taken whole after the first '=', so /srv/a=b.jsonl keeps its second one.
    const Case cases[] = {
        {{}, false, false, ""},
        {{"--cache"}, true, false, ""},
        {{"--cache-clear"}, false, true, ""},
        {{"--cache-clear", "--cache"}, true, true, ""},
        {{"--index=all.jsonl"}, false, false, "all.jsonl"},
        {{"--index=/srv/a=b.jsonl"}, false, false, "/srv/a=b.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        TWCommandLineResult result = parseCommandLine(c.arguments);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->useCache, c.cache);
        EXPECT_EQ(result->clearCache, c.clear);
        EXPECT_EQ(result->indexPath, c.index);
        // Neither cache nor index is a search option, and the params stay at the default
        // criterion.
        EXPECT_FALSE(result->searchOptionsGiven);
        EXPECT_EQ(result->params, kDefaultCriterion);
    }
}

TEST(CommandLineParsing, StartPathsAsGivenAndAfterDoubleDash) {
    // Before --, a lone '-', a name with a byte invalid in UTF-8 and plain words are paths while
    // --sizes is still an option; after --, everything, even --json, -0 and an empty string, is a
    // path.
    TWCommandLineResult result =
        parseCommandLine({"a", "--sizes", "-", "b\xFF", "--", "--json", "-0", ""});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->startPaths, (Arguments{"a", "-", "b\xFF", "--json", "-0", ""}));
    // The --json and -0 after -- left the output plain.
    EXPECT_EQ(result->output, TWCommandLineOptions::Output::plain);
    EXPECT_EQ(result->params, (TWSearchParams{{"TWSizesMatch", ""}}));
}

TEST(CommandLineParsing, BadUsageNamesTheOption) {
    struct Case {
        const char* argument;
        const char* named; // the option the message must name
    };
    // Each bad argument follows a start path, so only the option can fail: missing or unknown
    // values, values given to options that take none, negative, fractional or overflowing sizes,
    // and --similarity without --pictures.
    const Case cases[] = {
        {"--names", "--names"},
        {"--names=fuzzy", "--names"},
        {"--sizes=yes", "--sizes"},
        {"--contents=1", "--contents"},
        {"--skip-links=no", "--skip-links"},
        {"--min-size", "--min-size"},
        {"--min-size=", "--min-size"},
        {"--min-size=12q", "--min-size"},
        {"--min-size=-1", "--min-size"},
        {"--max-size=1.5g", "--max-size"},
        {"--max-size=9223372036854775808", "--max-size"},
        {"--max-size=18446744073709551616", "--max-size"},
        {"--max-size=8589934592g", "--max-size"},
        {"--include-ext", "--include-ext"},
        {"--exclude-type", "--exclude-type"},
        {"--include-creator", "--include-creator"},
        {"--exclude-ext=", "--exclude-ext"},
        {"--exclude-folder", "--exclude-folder"},
        {"--exclude-folder=", "--exclude-folder"},
        {"--include-ext=,", "--include-ext"},
        {"--readers=0", "--readers"},
        {"--readers", "--readers"},
        {"--json=pretty", "--json"},
        {"--folders=yes", "--folders"},
        {"--cache=on", "--cache"},
        {"--cache-clear=1", "--cache-clear"},
        {"--index", "--index"},
        {"--index=", "--index"},
        {"--summary=1", "--summary"},
        {"--pictures=yes", "--pictures"},
        {"--similarity=fuzzy", "--similarity"},
        {"--similarity=strict", "--similarity"}, // without --pictures
        {"--bogus", "--bogus"},
        {"-x", "-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TWCommandLineResult result = parseCommandLine({"folder", c.argument});
        EXPECT_FALSE(result);
        EXPECT_NE(result.error().find(c.named), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << "one line: " << result.error();
    }
}

TEST(CommandLineParsing, SizeSuffixesAndOverflow) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    // The largest size is 9223372036854775807, 2^63 − 1. 8589934591g is (2^33 − 1) × 2^30 = 2^63 −
    // 2^30 and fits; 8589934592g is 2^63, one past, and is refused. Only k, m and g in either case
    // are suffixes.
    const Case cases[] = {
        {"0", 0},
        {"1", 1},
        {"1k", 1024},
        {"1K", 1024},
        {"3m", 3ull << 20},
        {"2G", 2ull << 30},
        {"5g", 5ull << 30},
        {"9223372036854775807", 9223372036854775807ull},
        {"8589934591g", (8589934591ull << 30)},
        {"9223372036854775808", std::nullopt},
        {"8589934592g", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"99999999999999999999k", std::nullopt},
        {"", std::nullopt},
        {"k", std::nullopt},
        {"1.5k", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1kb", std::nullopt},
        {"1t", std::nullopt},
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSizeOption(c.text), c.bytes);
    }
}

// The option table is the one declaration of the options: --help lists every entry, and the
// parser knows every name the table gives (a word's entry with its word); an option that takes
// no value refuses one by its name.
TEST(CommandLineParsing, EveryOptionOfTheTableIsListedAndKnown) {
    const std::string help = commandLineHelp();
    for (const TWOptionRow& row : optionTable()) {
        SCOPED_TRACE(row.spelling);
        // Each row's spelling must start an indented help line and be followed by a space.
        EXPECT_NE(help.find(std::string("\n  ") + row.spelling + " "), std::string::npos);
        for (const std::string& name : row.names()) {
            const std::optional<std::string> word = row.fixedValue();
            // A row with a fixed word is tried as name=word, any other bare.
            const TWCommandLineResult parsed = parseCommandLine({word ? name + "=" + *word : name});
            // The parse may still fail for other reasons, such as a missing value, but never
            // because the name is unknown.
            if (!parsed) {
                EXPECT_EQ(parsed.error().find("unknown option"), std::string::npos)
                    << parsed.error();
            }
            if (!row.takesValue()) {
                // An option without a value must refuse one with this exact message.
                const TWCommandLineResult given = parseCommandLine({name + "=x"});
                EXPECT_FALSE(given);
                EXPECT_EQ(given.error(), name + " takes no value: '" + name + "=x'");
            }
        }
    }
    EXPECT_EQ(parseCommandLine({"--no-such-option"}).error(),
              "unknown option '--no-such-option' (see --help)");
    EXPECT_EQ(parseCommandLine({"--link=soft"}).error(),
              "--link takes hard or reflink: '--link=soft'");
}

} // namespace
