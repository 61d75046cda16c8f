#include "cli/TWCommandLine.h"

#include "engine/TWSearchSettings.h"

#include <charconv>
#include <limits>

namespace {

// An empty entry (from a trailing or doubled comma) is left out: it would stand for "no
// extension" and quietly take in, or leave out, every file that has none.
TWParamValue::List splitList(const std::string& text) {
    TWParamValue::List entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            entries.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return entries;
}

// False when the list names nothing.
bool setFilterList(TWSearchParams& params, const char* key, bool exclude, const std::string& list) {
    TWParamValue::List entries = splitList(list);
    if (entries.empty())
        return false;
    params[key] = TWParamValue::List{exclude ? TWParamKey::kExclude : TWParamKey::kInclude,
                                     std::move(entries)};
    return true;
}

const char* actionName(TWCommandLineOptions::Action action) {
    switch (action) {
    case TWCommandLineOptions::Action::trash: return "--trash";
    case TWCommandLineOptions::Action::hardLink: return "--link=hard";
    case TWCommandLineOptions::Action::reflink: return "--link=reflink";
    case TWCommandLineOptions::Action::none: break;
    }
    return "";
}

// The combinations that make no sense together; an empty text when there is none.
std::string checkActionOptions(const TWCommandLineOptions& options) {
    using Action = TWCommandLineOptions::Action;
    if (options.dryRun && options.action == Action::none)
        return "--dry-run goes with an action: --trash, --link=hard or --link=reflink";
    // A hard link would make a reference file and the linked name one file: an edit through
    // that name later would change the reference file too.
    if (options.action == Action::hardLink && !options.referencePaths.empty())
        return "--link=hard does not go with --reference: a hard link makes the reference file "
               "and the linked copy one file, so a later edit of the copy would change the "
               "reference file too; use --link=reflink or --trash";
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
    std::uint64_t multiplier = 1;
    std::string digits = text;
    switch (digits.back()) {
    case 'k': case 'K': multiplier = 1ull << 10; break;
    case 'm': case 'M': multiplier = 1ull << 20; break;
    case 'g': case 'G': multiplier = 1ull << 30; break;
    default: break;
    }
    if (multiplier != 1)
        digits.pop_back();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value > kLimit / multiplier)
        return std::nullopt;
    return value * multiplier;
}

TWCommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    TWCommandLineOptions options;
    TWParamValue::List sizeFilter;
    TWParamValue::List excludedFolders;
    bool anyCriterion = false;
    bool optionsEnded = false;
    auto fail = [](std::string message) { return TWCommandLineResult{std::nullopt, message}; };

    for (const std::string& argument : arguments) {
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.startPaths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::size_t equals = argument.find('=');
        std::string name = argument.substr(0, equals);
        bool hasValue = equals != std::string::npos;
        std::string value = hasValue ? argument.substr(equals + 1) : std::string();
        auto flag = [&](const char* key) {
            options.params[key] = "";
            return !hasValue;
        };
        bool ok = true;
        if (name == "--names") {
            if (value == "exact")
                options.params[TWParamKey::kNamesMatch] = TWParamKey::kExact;
            else if (value == "similar")
                options.params[TWParamKey::kNamesMatch] = TWParamKey::kSimilar;
            else
                return fail("--names takes exact or similar: '" + argument + "'");
            anyCriterion = true;
        } else if (name == "--pictures") {
            ok = !hasValue, anyCriterion = true;
            if (!options.params.contains(TWParamKey::kPicturesMatch))
                options.params[TWParamKey::kPicturesMatch] = TWParamKey::kNormal;
        } else if (name == "--similarity") {
            if (value == "strict")
                options.similarity = TWParamKey::kStrict;
            else if (value == "normal")
                options.similarity = TWParamKey::kNormal;
            else if (value == "loose")
                options.similarity = TWParamKey::kLoose;
            else
                return fail("--similarity takes strict, normal or loose: '" + argument + "'");
        } else if (name == "--sizes") {
            ok = flag(TWParamKey::kSizesMatch), anyCriterion = true;
        } else if (name == "--contents") {
            ok = flag(TWParamKey::kContentsMatch), anyCriterion = true;
        } else if (name == "--created") {
            ok = flag(TWParamKey::kCreatedMatch), anyCriterion = true;
        } else if (name == "--modified") {
            ok = flag(TWParamKey::kModifiedMatch), anyCriterion = true;
        } else if (name == "--type") {
            ok = flag(TWParamKey::kHFSTypeMatch), anyCriterion = true;
        } else if (name == "--creator") {
            ok = flag(TWParamKey::kHFSCreatorMatch), anyCriterion = true;
        } else if (name == "--extension") {
            ok = flag(TWParamKey::kExtensionMatch), anyCriterion = true;
        } else if (name == "--resource-forks") {
            ok = flag(TWParamKey::kExamineResourceForks);
        } else if (name == "--skip-invisible") {
            ok = flag(TWParamKey::kInvisiblesFilter);
        } else if (name == "--packages-as-files") {
            ok = flag(TWParamKey::kPackageContentsFilter);
        } else if (name == "--skip-links") {
            ok = flag(TWParamKey::kSymLinkAliasFilter);
        } else if (name == "--min-size" || name == "--max-size") {
            auto bound = hasValue ? parseSizeOption(value) : std::nullopt;
            if (!bound)
                return fail(name + " takes a whole number of bytes with an optional k, m or g: '" +
                            argument + "'");
            // Files smaller than the minimum and larger than the maximum are left out.
            sizeFilter.emplace_back(name == "--min-size" ? TWParamKey::kLessThan
                                                         : TWParamKey::kGreaterThan);
            sizeFilter.emplace_back(*bound);
        } else if (name == "--include-ext" || name == "--exclude-ext") {
            if (!hasValue || !setFilterList(options.params, TWParamKey::kExtensionFilter,
                                            name == "--exclude-ext", value))
                return fail(name + " takes a comma-separated list: '" + argument + "'");
        } else if (name == "--include-type" || name == "--exclude-type") {
            if (!hasValue || !setFilterList(options.params, TWParamKey::kHFSTypeFilter,
                                            name == "--exclude-type", value))
                return fail(name + " takes a comma-separated list: '" + argument + "'");
        } else if (name == "--include-creator" || name == "--exclude-creator") {
            if (!hasValue || !setFilterList(options.params, TWParamKey::kHFSCreatorFilter,
                                            name == "--exclude-creator", value))
                return fail(name + " takes a comma-separated list: '" + argument + "'");
        } else if (name == "--exclude-folder") {
            if (!hasValue || value.empty())
                return fail("--exclude-folder takes a folder: '" + argument + "'");
            excludedFolders.emplace_back(value);
        } else if (name == "--readers") {
            unsigned readers = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), readers);
            if (!hasValue || error != std::errc() || end != value.data() + value.size() ||
                readers < 1 || readers > 64)
                return fail("--readers takes a number from 1 to 64: '" + argument + "'");
            options.readers = readers;
        } else if (name == "--read-order") {
            if (value == "folder")
                options.readOrder = TWContentsReadOrder::folder;
            else if (value == "inode")
                options.readOrder = TWContentsReadOrder::inode;
            else if (value == "physical")
                options.readOrder = TWContentsReadOrder::physical;
            else if (value == "listing")
                options.readOrder = TWContentsReadOrder::listing;
            else
                return fail("--read-order takes folder, inode, physical or listing: '" +
                            argument + "'");
        } else if (name == "--folders") {
            ok = flag(TWParamKey::kWholeFoldersMatch);
        } else if (name == "--cache") {
            options.useCache = true, ok = !hasValue;
        } else if (name == "--cache-clear") {
            options.clearCache = true, ok = !hasValue;
        } else if (name == "--index") {
            if (!hasValue || value.empty())
                return fail("--index takes the file to write: '" + argument + "'");
            options.indexPath = value;
        } else if (name == "--reference") {
            if (!hasValue || value.empty())
                return fail("--reference takes a folder: '" + argument + "'");
            options.referencePaths.push_back(value);
        } else if (name == "--keep") {
            TWKeepRulesParsing rules = TWKeepRules::parse(hasValue ? value : std::string());
            if (!hasValue || !rules.rules)
                return fail("--keep: " + (hasValue ? rules.error : "takes a list of rules") +
                            ": '" + argument + "'");
            options.keepRules = std::move(rules.rules);
        } else if (name == "--trash" || name == "--link") {
            using Action = TWCommandLineOptions::Action;
            Action action = Action::trash;
            if (name == "--link") {
                if (value == "hard")
                    action = Action::hardLink;
                else if (value == "reflink")
                    action = Action::reflink;
                else
                    return fail("--link takes hard or reflink: '" + argument + "'");
            } else {
                ok = !hasValue;
            }
            if (options.action != Action::none && options.action != action)
                return fail("one action at a time: --trash, --link=hard or --link=reflink");
            options.action = action;
        } else if (name == "--dry-run") {
            options.dryRun = true, ok = !hasValue;
        } else if (name == "--save" || name == "--load") {
            if (!hasValue || value.empty())
                return fail(name + " takes a file: '" + argument + "'");
            (name == "--save" ? options.saveFile : options.loadFile) = value;
        } else if (name == "--summary") {
            options.summary = true, ok = !hasValue;
        } else if (name == "--json") {
            options.output = TWCommandLineOptions::Output::json, ok = !hasValue;
        } else if (name == "-0" || name == "--null") {
            options.output = TWCommandLineOptions::Output::nulSeparated, ok = !hasValue;
        } else if (name == "--help" || name == "-h") {
            options.showHelp = true;
        } else if (name == "--version") {
            options.showVersion = true;
        } else {
            return fail("unknown option '" + argument + "' (see --help)");
        }
        if (!ok)
            return fail(name + " takes no value: '" + argument + "'");
    }

    if (!options.similarity.empty()) {
        if (!options.params.contains(TWParamKey::kPicturesMatch))
            return fail("--similarity goes with --pictures");
        options.params[TWParamKey::kPicturesMatch] = options.similarity;
    }
    if (!excludedFolders.empty())
        options.params[TWParamKey::kExcludedFolders] = excludedFolders;
    options.searchOptionsGiven = !options.params.empty() || !sizeFilter.empty();
    if (!sizeFilter.empty())
        options.params[TWParamKey::kSizeFilter] = sizeFilter;
    if (!anyCriterion)
        options.params[TWParamKey::kContentsMatch] = "";
    if (std::string problem = checkActionOptions(options); !problem.empty())
        return fail(problem);
    if (!options.referencePaths.empty())
        options.params[TWParamKey::kReferenceFolders] =
            TWParamValue::List(options.referencePaths.begin(), options.referencePaths.end());
    return {options, {}};
}

bool isPicturesSearch(const TWSearchParams& params) {
    return params.contains(TWParamKey::kPicturesMatch);
}

bool isContentsOnlySearch(const TWSearchParams& params) {
    static const char* const kOtherCriteria[] = {
        TWParamKey::kNamesMatch,    TWParamKey::kSizesMatch,       TWParamKey::kCreatedMatch,
        TWParamKey::kModifiedMatch, TWParamKey::kHFSTypeMatch,     TWParamKey::kHFSCreatorMatch,
        TWParamKey::kExtensionMatch};
    if (!params.contains(TWParamKey::kContentsMatch))
        return false;
    for (const char* key : kOtherCriteria)
        if (params.contains(key))
            return false;
    return true;
}

std::string commandLineHelp() {
    return R"HELP(Usage: twinfind [options] [FOLDER...]
Finds duplicate files below the folders (the home folder when none is given) and prints
each group of duplicates, largest group first, one path per line, a blank line after each
group.

)HELP" + commandLineOptionsHelp() + R"HELP(
The closing status line and, on a terminal, progress lines go to standard error.
With an action, each group's files are listed with what is done to each; messages about
skipped files and a closing summary go to standard error. Exit status: 0 when everything
went as asked, 1 when some files were skipped or the output failed, 2 for bad usage.
)HELP";
}

std::string commandLineOptionsHelp() {
    return R"HELP(What makes two files duplicates (any combination; identical contents when none is given):
  --names=exact          identical names (without extension, case-sensitive)
  --names=similar        similar names (copy markers, digits, spaces, case and symbols ignored)
  --sizes                equal sizes
  --contents             identical contents, byte for byte (implies equal sizes); two
                         symbolic links are identical when they lead to the same file
                         (when they lead nowhere: when they read alike), packages when
                         the relative paths and contents of everything inside agree
  --created              creation dates in the same second
  --modified             modification dates in the same second
  --type                 equal type codes
  --creator              equal creator codes
  --extension            equal extensions (ignoring case)
  --pictures             similar pictures (JPEG, PNG, GIF, BMP, TIFF, WebP, HEIC/HEIF,
                         AVIF): the same photograph resized, saved again at another
                         quality or in another format, slightly cropped, brightened,
                         turned or mirrored; files that are no pictures are left out
  --similarity=LEVEL     how alike similar pictures must be: strict, normal (the
                         default) or loose
  --resource-forks       also compare resource forks (sizes, and contents with --contents)
  --folders              also find whole folders of identical contents (implies --contents):
                         the same names at every level, each file identical; only the
                         topmost such folders are listed, and not the files inside them

What to leave out:
  --skip-invisible       invisible files and folders (name begins with a period, listed in
                         the folder's .hidden file, or flagged invisible)
  --packages-as-files    treat packages (app bundles and the like) as single files
  --skip-links           symbolic links and alias files
  --min-size=SIZE        files smaller than SIZE bytes (suffix k, m or g: steps of 1024)
  --max-size=SIZE        files larger than SIZE bytes
  --include-ext=LIST     only files with these extensions (comma-separated, as typed, no dot)
  --exclude-ext=LIST     files with these extensions
  --include-type=LIST    only files with these type codes
  --exclude-type=LIST    files with these type codes
  --include-creator=LIST only files with these creator codes
  --exclude-creator=LIST files with these creator codes
  --exclude-folder=DIR   the folder DIR and everything below it, wherever it is met (also
                         through another path); a DIR that does not exist is ignored (may
                         be given more than once)

Reading:
  --readers=N            read contents with N threads (1 to 64; by default 4 per core,
                         4 to 8, and 1 for a spinning disk that is not a virtual one)
  --read-order=ORDER     the order files are read in: folder (the default: folder by
                         folder, by inode within), inode, physical (by position on the
                         disk) or listing (as found)
  --cache                keep the digests of compared files between searches (in
                         $XDG_CACHE_HOME/twinfind, by default ~/.cache/twinfind) and use
                         them while a file is unchanged: a repeated search reads only what
                         changed
  --cache-clear          empty the digest cache first (given alone, only that)

Reference folders and keep rules:
  --reference=DIR        files below DIR are searched and grouped like any other, but no
                         rule chooses them and no action moves or links them; DIR is
                         searched too (may be given more than once); with an action it
                         must exist; not with --link=hard
  --keep=RULE[,RULE...]  the one file to keep in each group: newest, oldest (modification
                         time), largest, smallest, shortest-path, longest-path, first-start
                         (under the earliest folder given), most-pixels (of similar
                         pictures: width times height) or path=GLOB; the next rule
                         breaks a tie, and in the end the path's byte order (for actions:
                         first-start,shortest-path when not given)

Acting on the files not kept (identical contents only; each file and its kept copy
are checked unchanged and byte-identical again just before, relative to their held
folders; a copy in a Trash is never the one kept; each line is written as it happens;
similar pictures are never linked, and go to the Trash only with --keep, the kept
picture checked unchanged instead):
  --trash                move them to the Trash
  --link=hard            replace them with hard links to the kept file (same file system)
  --link=reflink         make them share the kept file's blocks (btrfs, XFS)
  --dry-run              print what the action would do, and change nothing

Saved results:
  --save=FILE            also write the results to FILE (JSON), as found, with their marks
  --load=FILE            read results saved with --save instead of searching; every file
                         is checked again, and changed or missing ones are left out

Output:
  --summary              a line "N like 'NAME' (SIZE)" before each group
  --json                 one JSON array of groups, each an array of paths
  -0, --null             end each path with NUL and each group with another NUL
  --index=FILE           also write an index of every file for grouping across machines:
                         one JSON line a file with host, path, size, modification time
                         and SHA-256 (every file is read whole)
  -h, --help             this text
  --version              the version
)HELP";
}
