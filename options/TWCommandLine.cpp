/*
 * Turns twinfind's argument list into TWCommandLineOptions. Each argument is either a start path
 * or an option looked up in optionTable(), whose row applies it to a shared TWOptionParsing. After
 * the loop, values that only all arguments together settle are folded into the parameter
 * dictionary, and checkActionOptions rejects combinations of action, pictures, whole folders,
 * load, save and output that do not go together. Any failure returns a single message instead of
 * options.
 */
#include "options/TWCommandLine.h"

#include "engine/TWSearchSettings.h"
#include "options/TWOptionTable.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// With none this gives an empty text, but every call below is reached only with an action other
// than none.
const char* actionName(TWCommandLineOptions::Action action) {
    switch (action) {
    case TWCommandLineOptions::Action::trash:
        return "--trash";
    case TWCommandLineOptions::Action::hardLink:
        return "--link=hard";
    case TWCommandLineOptions::Action::reflink:
        return "--link=reflink";
    case TWCommandLineOptions::Action::none:
        break;
    }
    return "";
}

// The combinations that make no sense together; an empty text when there is none.
std::string checkActionOptions(const TWCommandLineOptions& options) {
    using Action = TWCommandLineOptions::Action;
    // The checks run in this order and only the first problem found is reported.
    if (options.dryRun && options.action == Action::none)
        return "--dry-run goes with an action: --trash, --link=hard or --link=reflink";
    // A hard link would make a reference file and the linked name one file: an edit through
    // that name later would change the reference file too.
    if (options.action == Action::hardLink && !options.referencePaths.empty())
        return "--link=hard does not go with --reference: a hard link makes the reference file "
               "and the linked copy one file, so a later edit of the copy would change the "
               "reference file too; use --link=reflink or --trash";
    // With --load nothing is searched, so start paths, named criteria or filters
    // (searchOptionsGiven) and cache or index settings are all refused.
    if (!options.loadFile.empty()) {
        if (!options.startPaths.empty())
            return "--load reads saved results instead of searching, and takes no folder";
        if (options.searchOptionsGiven)
            return "--load reads saved results as they were searched: no criterion or filter "
                   "goes with it";
        if (options.useCache || !options.indexPath.empty())
            return "--load reads saved results instead of searching: --cache and --index go "
                   "with a search";
    }
    // Whole folders are checked and moved only by the results window, where each can be
    // looked at first; a results file keeps files only.
    if (options.params.contains(TWParamKey::kWholeFoldersMatch)) {
        if (options.action != Action::none)
            return std::string(actionName(options.action)) +
                   " acts on files, not on whole folders: --folders does not go with it (the "
                   "desktop application moves whole folders to the Trash)";
        if (!options.saveFile.empty())
            return "--save keeps groups of files, not of whole folders: --folders does not go "
                   "with it";
    }
    // Pictures with --trash pass here only when keep rules were given; with no action they reach
    // the none check below and are accepted.
    if (options.params.contains(TWParamKey::kPicturesMatch)) {
        if (options.params.contains(TWParamKey::kWholeFoldersMatch))
            return "--folders finds folders of identical files: --pictures does not go with it";
        // Similar pictures are not copies: one is never made a link to another, and one
        // goes to the Trash only beside the picture the user chose to keep.
        if (options.action == Action::hardLink || options.action == Action::reflink)
            return std::string(actionName(options.action)) +
                   " makes files share one copy's bytes: similar pictures are not copies, so "
                   "--pictures does not go with it";
        if (options.action == Action::trash && !options.keepRules)
            return "--trash with --pictures needs --keep: similar pictures are not copies, so "
                   "the picture to keep in each group must be named";
    }
    if (options.action == Action::none)
        return {};
    // A loaded results file passes whatever its criteria, since none may be named with --load; a
    // search passes only when it is contents-only or a pictures search.
    if (options.loadFile.empty() && !isContentsOnlySearch(options.params) &&
        !isPicturesSearch(options.params))
        return std::string(actionName(options.action)) +
               " acts only on files with identical contents: no criterion other than "
               "--contents goes with it (equal names or sizes do not make files copies)";
    if (options.output != TWCommandLineOptions::Output::plain || options.summary)
        return std::string(actionName(options.action)) +
               " prints what it does, one line a file: --json, --null and --summary do not go "
               "with it";
    return {};
}

} // namespace

std::optional<std::uint64_t> parseSizeOption(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    // For example "4k" sets the multiplier to 1024 and leaves "4", giving 4096; "k" alone leaves
    // no digits and gives nothing.
    std::uint64_t multiplier = 1;
    std::string digits = text;
    switch (digits.back()) {
    case 'k':
    case 'K':
        multiplier = 1ull << 10;
        break;
    case 'm':
    case 'M':
        multiplier = 1ull << 20;
        break;
    case 'g':
    case 'G':
        multiplier = 1ull << 30;
        break;
    default:
        break;
    }
    if (multiplier != 1)
        digits.pop_back();
    // Only decimal digits pass: "1.5k", "-1", "+1" and "1kb" all give nothing.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Also fails when the digits overflow uint64 (result_out_of_range).
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Dividing the limit instead of multiplying cannot overflow: "8589934592g" is 2^33 GiB = 2^63
    // bytes, one past the limit 2^63 - 1, and gives nothing.
    constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value > kLimit / multiplier)
        return std::nullopt;
    return value * multiplier;
}

TWCommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    TWOptionParsing parsing;
    TWCommandLineOptions& options = parsing.options;
    // Set by "--"; from then on every argument, even one starting with "-", is a start path.
    bool optionsEnded = false;
    auto fail = [](std::string message) -> TWCommandLineResult {
        return unexpectedOf(std::move(message));
    };

    for (const std::string& argument : arguments) {
        // An empty argument and a lone "-" are taken as paths, not options.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.startPaths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits: in "--x=a=b" the name is "--x" and the value "a=b".
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? argument.substr(equals + 1) : std::string();

        // The option's entry; an option that takes one of a few words has an entry for each.
        const TWOptionRow* row = nullptr;
        std::vector<std::string> words;
        // One name may have several rows, each with its own fixed word; the first row with no
        // word, or whose word equals the given value, is used, and all the words are collected for
        // the message below.
        for (const TWOptionRow& candidate : optionTable()) {
            const std::vector<std::string> names = candidate.names();
            if (std::find(names.begin(), names.end(), name) == names.end())
                continue;
            const std::optional<std::string> word = candidate.fixedValue();
            if (word)
                words.push_back(*word);
            if (!row && (!word || (hasValue && *word == value)))
                row = &candidate;
        }
        if (!row && words.empty())
            return fail("unknown option '" + argument + "' (see --help)");
        // E.g. words hard and reflink with "--link=copy" give "--link takes hard or reflink:
        // '--link=copy'"; three words read "a, b or c".
        if (!row) {
            std::string list = words.front();
            for (std::size_t k = 1; k < words.size(); ++k)
                list += (k + 1 == words.size() ? " or " : ", ") + words[k];
            return fail(name + " takes " + list + ": '" + argument + "'");
        }
        if (hasValue && !row->takesValue())
            return fail(name + " takes no value: '" + argument + "'");
        // apply reports success as an empty text.
        if (std::string problem = row->apply(parsing, {argument, name, value, hasValue});
            !problem.empty())
            return fail(problem);
    }

    // What only all the arguments together decide.
    if (!options.similarity.empty()) {
        if (!options.params.contains(TWParamKey::kPicturesMatch))
            return fail("--similarity goes with --pictures");
        options.params[TWParamKey::kPicturesMatch] = options.similarity;
    }
    if (!parsing.excludedFolders.empty())
        options.params[TWParamKey::kExcludedFolders] = parsing.excludedFolders;
    // Taken before the size filter and the default criterion are put into params, so the default
    // does not count as named, while a size filter or excluded folders do.
    options.searchOptionsGiven = !options.params.empty() || !parsing.sizeFilter.empty();
    if (!parsing.sizeFilter.empty())
        options.params[TWParamKey::kSizeFilter] = parsing.sizeFilter;
    // With no criterion named, identical contents is searched, with an empty value.
    if (!parsing.anyCriterion)
        options.params[TWParamKey::kContentsMatch] = "";
    // Runs after the default criterion is added, so an action with no criterion named passes the
    // contents-only check.
    if (std::string problem = checkActionOptions(options); !problem.empty())
        return fail(problem);
    if (!options.referencePaths.empty())
        options.params[TWParamKey::kReferenceFolders] =
            TWParamValue::List(options.referencePaths.begin(), options.referencePaths.end());
    return options;
}

bool isPicturesSearch(const TWSearchParams& params) {
    return params.contains(TWParamKey::kPicturesMatch);
}

// False without kContentsMatch or with any of the seven other criteria; filters such as sizes or
// excluded folders are not criteria and do not count.
bool isContentsOnlySearch(const TWSearchParams& params) {
    static const char* const kOtherCriteria[] = {
        TWParamKey::kNamesMatch,    TWParamKey::kSizesMatch,   TWParamKey::kCreatedMatch,
        TWParamKey::kModifiedMatch, TWParamKey::kHFSTypeMatch, TWParamKey::kHFSCreatorMatch,
        TWParamKey::kExtensionMatch};
    if (!params.contains(TWParamKey::kContentsMatch))
        return false;
    for (const char* key : kOtherCriteria)
        if (params.contains(key))
            return false;
    return true;
}

// The option list in the middle comes from the option table, so the help text follows any change
// to it.
std::string commandLineHelp() {
    return R"HELP(Usage: twinfind [options] [FOLDER...]
Finds duplicate files below the folders (the home folder when none is given) and prints
each group of duplicates, largest group first, one path per line, a blank line after each
group.

)HELP" + commandLineOptionsHelp() +
           R"HELP(
The closing status line and, on a terminal, progress lines go to standard error.
With an action, each group's files are listed with what is done to each; messages about
skipped files and a closing summary go to standard error. Exit status: 0 when everything
went as asked, 1 when some files were skipped or the output failed, 2 for bad usage.
)HELP";
}

std::string commandLineOptionsHelp() {
    return optionTableHelp();
}
