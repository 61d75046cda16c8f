// The command line's reference folders, keep rules, actions and saved results: what each
// option sets, and the combinations refused as bad usage.
#include "engine/TWSearchSettings.h"
#include "options/TWCommandLine.h"

#include <gtest/gtest.h>

namespace {

using Action = TWCommandLineOptions::Action;

// One parse with all these options together, then each field checked; values go on as given, so
// rel stays relative.
TEST(CommandLineActionsTest, EachOptionSetsWhatItNames) {
    const TWCommandLineResult parsed =
        parseCommandLine({"--reference=/lib", "--reference=rel", "--keep=newest,path=*/x/*",
                          "--trash", "--dry-run", "--save=out.json", "dir"});
    ASSERT_TRUE(parsed) << parsed.error();
    const TWCommandLineOptions& options = *parsed;
    EXPECT_EQ(options.referencePaths, (std::vector<std::string>{"/lib", "rel"}));
    EXPECT_EQ(options.params.at(TWParamKey::kReferenceFolders),
              TWParamValue(TWParamValue::List{"/lib", "rel"}));
    // Reference folders are no search option: twinfind-gui opens its main window for them.
    EXPECT_FALSE(options.searchOptionsGiven);
    ASSERT_TRUE(options.keepRules);
    // The rules come back as their text, as given.
    EXPECT_EQ(options.keepRules->text(), "newest,path=*/x/*");
    EXPECT_EQ(options.action, Action::trash);
    EXPECT_TRUE(options.dryRun);
    EXPECT_EQ(options.saveFile, "out.json");
    EXPECT_EQ(options.startPaths, std::vector<std::string>{"dir"});

    struct Case {
        std::vector<std::string> arguments;
        Action action;
    };
    // A repeated --trash is accepted; an action may come with the contents criterion, the fork
    // option, filters, cache and index options or a loaded results file, and --load with --save
    // alone sets no action.
    const Case actions[] = {
        {{"--link=hard"}, Action::hardLink},
        {{"--link=reflink"}, Action::reflink},
        {{"--trash", "--trash"}, Action::trash},
        {{"--contents", "--trash"}, Action::trash},
        {{"--trash", "--resource-forks", "--min-size=1k", "--skip-invisible"}, Action::trash},
        {{"--load=r.json", "--link=reflink", "--reference=/more"}, Action::reflink},
        {{"--load=r.json", "--save=s.json"}, Action::none},
        {{"--trash", "--cache", "--index=i.jsonl"}, Action::trash},
        {{"--load=r.json", "--cache-clear", "--trash"}, Action::trash},
    };
    for (const Case& c : actions) {
        SCOPED_TRACE(c.arguments.front());
        const TWCommandLineResult result = parseCommandLine(c.arguments);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->action, c.action);
    }
}

TEST(CommandLineActionsTest, CombinationsThatMakeNoSenseAreRefused) {
    // Each must fail with a message: empty or missing values, unknown rules and link kinds, two
    // actions, --dry-run without an action, --load with start paths or search options, actions on
    // searches other than contents alone, and actions with machine-readable output.
    const std::vector<std::string> refused[] = {
        {"--reference="},
        {"--reference"},
        {"--keep="},
        {"--keep"},
        {"--keep=newest,,oldest"},
        {"--keep=biggest"},
        {"--trash=yes"},
        {"--link"},
        {"--link=soft"},
        {"--trash", "--link=hard"},
        {"--link=hard", "--link=reflink"},
        {"--dry-run"},
        {"--dry-run=yes", "--trash"},
        {"--save="},
        {"--load="},
        {"--load=r.json", "dir"},
        {"--load=r.json", "--sizes"},
        {"--load=r.json", "--min-size=1k"},
        {"--trash", "--sizes"},
        {"--trash", "--contents", "--names=exact"},
        {"--link=hard", "--modified"},
        {"--link=reflink", "--extension"},
        {"--trash", "--json"},
        {"--trash", "-0"},
        {"--trash", "--summary"},
        // Whole folders are moved by the results window alone, and no results file keeps them.
        {"--folders", "--trash"},
        {"--folders", "--link=hard", "--dry-run"},
        {"--folders", "--save=s.json"},
        {"--load=r.json", "--cache"},
        {"--load=r.json", "--index=i.jsonl"},
        // Similar pictures are no copies: never linked, and trashed only beside a picture
        // the user chose to keep.
        {"--pictures", "--trash"},
        {"--pictures", "--trash", "--dry-run"},
        {"--pictures", "--link=hard", "--keep=most-pixels"},
        {"--pictures", "--link=reflink", "--keep=newest"},
        {"--pictures", "--folders"},
        // A hard link would make a reference file editable through the linked name.
        {"--link=hard", "--reference=/lib"},
        {"--load=r.json", "--link=hard", "--reference=/lib"},
        // Patterns fnmatch would take and never match.
        {"--keep=path=["},
        {"--keep=path=*[a-"},
        {"--keep=path=a\\"},
        {"--keep=path=[[:alpha:]"},
    };
    for (const auto& arguments : refused) {
        // The first two arguments are enough to tell the cases apart in the trace.
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
        const TWCommandLineResult result = parseCommandLine(arguments);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error().empty());
    }
}

TEST(CommandLineActionsTest, SimilarPicturesGoToTheTrashWithAKeepRule) {
    // Unlike the refused pictures cases, a keep rule makes trashing similar pictures acceptable,
    // with --modified and --dry-run too.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--pictures", "--trash", "--keep=most-pixels"},
          std::vector<std::string>{"--pictures", "--modified", "--trash", "--dry-run",
                                   "--keep=newest"}}) {
        const TWCommandLineResult result = parseCommandLine(arguments);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->action, TWCommandLineOptions::Action::trash);
        EXPECT_TRUE(isPicturesSearch(result->params));
    }
}

TEST(CommandLineActionsTest, OnlyASearchByContentsAloneMayBeActedOn) {
    struct Case {
        TWSearchParams params;
        bool contentsOnly;
    };
    // Contents with the fork option or reference folders still counts as contents alone; any other
    // criterion beside or instead of it, or none, does not.
    const Case cases[] = {
        {{{TWParamKey::kContentsMatch, ""}}, true},
        {{{TWParamKey::kContentsMatch, ""}, {TWParamKey::kExamineResourceForks, ""}}, true},
        {{{TWParamKey::kContentsMatch, ""},
          {TWParamKey::kReferenceFolders, TWParamValue::List{"/r"}}},
         true},
        {{{TWParamKey::kContentsMatch, ""}, {TWParamKey::kSizesMatch, ""}}, false},
        {{{TWParamKey::kSizesMatch, ""}}, false},
        {{{TWParamKey::kNamesMatch, TWParamKey::kExact}}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isContentsOnlySearch(c.params), c.contentsOnly);
}

} // namespace
