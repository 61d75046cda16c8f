/*
 * Keeps every command-line option in one table of rows, each holding the heading it is listed
 * under, its spelling as --help shows it, its help text and a function that applies it to a
 * TWOptionParsing. Each apply function either stores into the options or into the side lists (size
 * bounds, excluded folders), or returns a one-line message quoting the whole argument. names,
 * takesValue and fixedValue read a row's spelling so an argument can be matched to its row.
 * optionTableHelp walks the same rows in table order, so rows that share a heading must stay next
 * to each other or the heading is printed again.
 */
#include "options/TWOptionTable.h"

#include "engine/TWSearchSettings.h"

#include <algorithm>
#include <charconv>

namespace {

// An empty entry (from a trailing or doubled comma) is left out: it would stand for "no
// extension" and quietly take in, or leave out, every file that has none.
TWParamValue::List splitList(const std::string& text) {
    TWParamValue::List entries;
    std::size_t start = 0;
    // Running while start <= size lets a text that ends in a comma still finish. Example:
    // "jpg,,png," gives jpg and png, and the pieces after the second and last commas are dropped
    // because comma == start. An empty text yields an empty list.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            entries.emplace_back(text.substr(start, comma - start));
        // Moving past the comma, or one past the end when none was found, is what ends the loop.
        start = comma + 1;
    }
    return entries;
}

// What the options set, one helper for each kind.

std::string criterion(TWOptionParsing& p, const char* key, const char* value = "") {
    // A repeated option with the same key overwrites the earlier word, so --names=exact
    // --names=similar ends with similar.
    p.options.params[key] = value;
    p.anyCriterion = true;
    return {};
}

std::string flag(TWOptionParsing& p, const char* key) {
    // Unlike criterion, this leaves anyCriterion as it was.
    p.options.params[key] = "";
    return {};
}

std::string setPictures(TWOptionParsing& p, const TWOptionArgument&) {
    p.anyCriterion = true;
    // The default word is written only when no earlier option stored this key, so an existing
    // value is kept.
    if (!p.options.params.contains(TWParamKey::kPicturesMatch))
        p.options.params[TWParamKey::kPicturesMatch] = TWParamKey::kNormal;
    return {};
}

std::string setSimilarity(TWOptionParsing& p, const TWOptionArgument& a) {
    // Only the three lowercase words are accepted; "Strict" or an empty value gets the message,
    // and the similarity already set is kept.
    if (a.value == "strict")
        p.options.similarity = TWParamKey::kStrict;
    else if (a.value == "normal")
        p.options.similarity = TWParamKey::kNormal;
    else if (a.value == "loose")
        p.options.similarity = TWParamKey::kLoose;
    else
        return "--similarity takes strict, normal or loose: '" + a.argument + "'";
    return {};
}

// Files smaller than the minimum and larger than the maximum are left out.
std::string sizeBound(TWOptionParsing& p, const TWOptionArgument& a, const char* side) {
    // Without a value parseSizeOption is never called and the message is returned.
    auto bound = a.hasValue ? parseSizeOption(a.value) : std::nullopt;
    if (!bound)
        return a.name + " takes a whole number of bytes with an optional k, m or g: '" +
               a.argument + "'";
    // The bound goes in as a pair, side first and then number, so sizeFilter holds side/number
    // pairs in the order given. --min-size=4k --max-size=1m adds four entries.
    p.sizeFilter.emplace_back(side);
    p.sizeFilter.emplace_back(*bound);
    return {};
}

std::string filterList(TWOptionParsing& p, const TWOptionArgument& a, const char* key,
                       bool exclude) {
    // A missing value and one made only of commas both give an empty list, and so the message.
    TWParamValue::List entries = a.hasValue ? splitList(a.value) : TWParamValue::List();
    if (entries.empty())
        return a.name + " takes a comma-separated list: '" + a.argument + "'";
    // The stored value is a two-element list: the include or exclude word, then the entries. A
    // later option for the same key replaces it, so --include-ext and --exclude-ext do not
    // combine; the last one given wins.
    p.options.params[key] = TWParamValue::List{
        exclude ? TWParamKey::kExclude : TWParamKey::kInclude, std::move(entries)};
    return {};
}

std::string excludeFolder(TWOptionParsing& p, const TWOptionArgument& a) {
    if (!a.hasValue || a.value.empty())
        return "--exclude-folder takes a folder: '" + a.argument + "'";
    // Appended, so every --exclude-folder given is kept, in order.
    p.excludedFolders.emplace_back(a.value);
    return {};
}

std::string setReaders(TWOptionParsing& p, const TWOptionArgument& a) {
    unsigned readers = 0;
    // from_chars must consume the whole value: "8x" stops at x and is refused, as are "-1", "+8",
    // "0", "65" and a number too large for unsigned.
    auto [end, error] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), readers);
    if (!a.hasValue || error != std::errc() || end != a.value.data() + a.value.size() ||
        readers < 1 || readers > 64)
        return "--readers takes a number from 1 to 64: '" + a.argument + "'";
    p.options.readers = readers;
    return {};
}

std::string setReadOrder(TWOptionParsing& p, const TWOptionArgument& a) {
    // Only the exact lowercase words are accepted; any other value leaves readOrder as it was.
    if (a.value == "folder")
        p.options.readOrder = TWContentsReadOrder::folder;
    else if (a.value == "inode")
        p.options.readOrder = TWContentsReadOrder::inode;
    else if (a.value == "physical")
        p.options.readOrder = TWContentsReadOrder::physical;
    else if (a.value == "listing")
        p.options.readOrder = TWContentsReadOrder::listing;
    else
        return "--read-order takes folder, inode, physical or listing: '" + a.argument + "'";
    return {};
}

std::string addReference(TWOptionParsing& p, const TWOptionArgument& a) {
    if (!a.hasValue || a.value.empty())
        return "--reference takes a folder: '" + a.argument + "'";
    // Each --reference is appended in the order given; duplicates are not checked here.
    p.options.referencePaths.push_back(a.value);
    return {};
}

std::string setKeepRules(TWOptionParsing& p, const TWOptionArgument& a) {
    // With no value the parse still runs on an empty text, but its error is not used: the message
    // then says a list is needed.
    TWKeepRulesParsing rules = TWKeepRules::parse(a.hasValue ? a.value : std::string());
    if (!a.hasValue || !rules.rules)
        return "--keep: " + (a.hasValue ? rules.error : "takes a list of rules") + ": '" +
               a.argument + "'";
    // A later --keep replaces the earlier rules rather than adding to them.
    p.options.keepRules = std::move(rules.rules);
    return {};
}

std::string setAction(TWOptionParsing& p, TWCommandLineOptions::Action action) {
    // Repeating the same action is allowed. A second, different one is refused and the first
    // stays: --trash --trash passes, --trash --link=hard returns the message.
    if (p.options.action != TWCommandLineOptions::Action::none && p.options.action != action)
        return "one action at a time: --trash, --link=hard or --link=reflink";
    p.options.action = action;
    return {};
}

// Shared by --save, --load and --index. A missing or empty value is refused; otherwise the value
// goes into the field passed by reference, and the last one given wins.
std::string fileValue(const TWOptionArgument& a, const char* what, std::string& file) {
    if (!a.hasValue || a.value.empty())
        return a.name + " takes " + what + ": '" + a.argument + "'";
    file = a.value;
    return {};
}

std::string output(TWOptionParsing& p, TWCommandLineOptions::Output output) {
    // --json and --null overwrite each other, so the last one given decides.
    p.options.output = output;
    return {};
}

// Rows are grouped by comparing these pointers, not their texts, so every row must take its
// heading from this array.
const char* const kHeadings[] = {
    "What makes two files duplicates (any combination; identical contents when none is given):",
    "What to leave out:",
    "Reading:",
    "Reference folders and keep rules:",
    "Acting on the files not kept (identical contents only; each file and its kept copy\n"
    "are checked unchanged and byte-identical again just before, relative to their held\n"
    "folders; a copy in a Trash is never the one kept; each line is written as it happens;\n"
    "similar pictures are never linked, and go to the Trash only with --keep, the kept\n"
    "picture checked unchanged instead):",
    "Saved results:",
    "Output:",
};

// The order here is the order of --help. A spelling with '=' followed by a lowercase word is one
// fixed value of its option (--names=exact, --link=hard); one followed by capitals is a
// placeholder for whatever value is typed.
const TWOptionRow kOptions[] = {
    {kHeadings[0], "--names=exact", "identical names (without extension, case-sensitive)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         // The two --names rows both answer to --names and differ only in the word fixedValue
         // yields.
         return criterion(p, TWParamKey::kNamesMatch, TWParamKey::kExact);
     }},
    {kHeadings[0], "--names=similar",
     "similar names (copy markers, digits, spaces, case and symbols ignored)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kNamesMatch, TWParamKey::kSimilar);
     }},
    {kHeadings[0], "--sizes", "equal sizes",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kSizesMatch);
     }},
    {kHeadings[0], "--contents",
     "identical contents, byte for byte (implies equal sizes); two\n"
     "symbolic links are identical when they lead to the same file\n"
     "(when they lead nowhere: when they read alike), packages when\n"
     "the relative paths and contents of everything inside agree",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kContentsMatch);
     }},
    {kHeadings[0], "--created", "creation dates in the same second",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kCreatedMatch);
     }},
    {kHeadings[0], "--modified", "modification dates in the same second",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kModifiedMatch);
     }},
    {kHeadings[0], "--type", "equal type codes",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kHFSTypeMatch);
     }},
    {kHeadings[0], "--creator", "equal creator codes",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kHFSCreatorMatch);
     }},
    {kHeadings[0], "--extension", "equal extensions (ignoring case)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return criterion(p, TWParamKey::kExtensionMatch);
     }},
    {kHeadings[0], "--pictures",
     "similar pictures (JPEG, PNG, GIF, BMP, TIFF, WebP, HEIC/HEIF,\n"
     "AVIF): the same photograph resized, saved again at another\n"
     "quality or in another format, slightly cropped, brightened,\n"
     "turned or mirrored; files that are no pictures are left out",
     setPictures},
    {kHeadings[0], "--similarity=LEVEL",
     "how alike similar pictures must be: strict, normal (the\n"
     "default) or loose",
     setSimilarity},
    {kHeadings[0], "--resource-forks",
     "also compare resource forks (sizes, and contents with --contents)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         // The rows that use flag store an empty value and do not set anyCriterion.
         return flag(p, TWParamKey::kExamineResourceForks);
     }},
    {kHeadings[0], "--folders",
     "also find whole folders of identical contents (implies --contents):\n"
     "the same names at every level, each file identical; only the\n"
     "topmost such folders are listed, and not the files inside them",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return flag(p, TWParamKey::kWholeFoldersMatch);
     }},
    {kHeadings[1], "--skip-invisible",
     "invisible files and folders (name begins with a period, listed in\n"
     "the folder's .hidden file, or flagged invisible)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return flag(p, TWParamKey::kInvisiblesFilter);
     }},
    {kHeadings[1], "--packages-as-files",
     "treat packages (app bundles and the like) as single files",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return flag(p, TWParamKey::kPackageContentsFilter);
     }},
    {kHeadings[1], "--skip-links", "symbolic links and alias files",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return flag(p, TWParamKey::kSymLinkAliasFilter);
     }},
    {kHeadings[1], "--min-size=SIZE",
     "files smaller than SIZE bytes (suffix k, m or g: steps of 1024)",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         // --min-size stores the side kLessThan and --max-size kGreaterThan: each names the files
         // that are left out.
         return sizeBound(p, a, TWParamKey::kLessThan);
     }},
    {kHeadings[1], "--max-size=SIZE", "files larger than SIZE bytes",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return sizeBound(p, a, TWParamKey::kGreaterThan);
     }},
    {kHeadings[1], "--include-ext=LIST",
     "only files with these extensions (comma-separated, as typed, no dot)",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         // The four extension and code filters share filterList, with only the key and the include
         // or exclude choice differing.
         return filterList(p, a, TWParamKey::kExtensionFilter, false);
     }},
    {kHeadings[1], "--exclude-ext=LIST", "files with these extensions",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return filterList(p, a, TWParamKey::kExtensionFilter, true);
     }},
    {kHeadings[1], "--include-type=LIST", "only files with these type codes",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return filterList(p, a, TWParamKey::kHFSTypeFilter, false);
     }},
    {kHeadings[1], "--exclude-type=LIST", "files with these type codes",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return filterList(p, a, TWParamKey::kHFSTypeFilter, true);
     }},
    {kHeadings[1], "--include-creator=LIST", "only files with these creator codes",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return filterList(p, a, TWParamKey::kHFSCreatorFilter, false);
     }},
    {kHeadings[1], "--exclude-creator=LIST", "files with these creator codes",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return filterList(p, a, TWParamKey::kHFSCreatorFilter, true);
     }},
    {kHeadings[1], "--exclude-folder=DIR",
     "the folder DIR and everything below it, wherever it is met (also\n"
     "through another path); a DIR that does not exist is ignored (may\n"
     "be given more than once)",
     excludeFolder},
    {kHeadings[2], "--readers=N",
     "read contents with N threads (1 to 64; by default 4 per core,\n"
     "4 to 8, and 1 for a spinning disk that is not a virtual one)",
     setReaders},
    {kHeadings[2], "--read-order=ORDER",
     "the order files are read in: folder (the default: folder by\n"
     "folder, by inode within), inode, physical (by position on the\n"
     "disk) or listing (as found)",
     setReadOrder},
    {kHeadings[2], "--cache",
     "keep the digests of compared files between searches (in\n"
     "$XDG_CACHE_HOME/twinfind, by default ~/.cache/twinfind) and use\n"
     "them while a file is unchanged: a repeated search reads only what\n"
     "changed",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         // These rows set fields of options directly instead of params, and never fail.
         p.options.useCache = true;
         return std::string();
     }},
    {kHeadings[2], "--cache-clear", "empty the digest cache first (given alone, only that)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         p.options.clearCache = true;
         return std::string();
     }},
    {kHeadings[3], "--reference=DIR",
     "files below DIR are searched and grouped like any other, but no\n"
     "rule chooses them and no action moves or links them; DIR is\n"
     "searched too (may be given more than once); with an action it\n"
     "must exist; not with --link=hard",
     addReference},
    {kHeadings[3], "--keep=RULE[,RULE...]",
     "the one file to keep in each group: newest, oldest (modification\n"
     "time), largest, smallest, shortest-path, longest-path, first-start\n"
     "(under the earliest folder given), most-pixels (of similar\n"
     "pictures: width times height) or path=GLOB; the next rule\n"
     "breaks a tie, and in the end the path's byte order (for actions:\n"
     "first-start,shortest-path when not given)",
     setKeepRules},
    {kHeadings[4], "--trash", "move them to the Trash",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         // The three action rows go through setAction, which refuses mixing two different actions.
         return setAction(p, TWCommandLineOptions::Action::trash);
     }},
    {kHeadings[4], "--link=hard",
     "replace them with hard links to the kept file (same file system)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return setAction(p, TWCommandLineOptions::Action::hardLink);
     }},
    {kHeadings[4], "--link=reflink", "make them share the kept file's blocks (btrfs, XFS)",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return setAction(p, TWCommandLineOptions::Action::reflink);
     }},
    {kHeadings[4], "--dry-run", "print what the action would do, and change nothing",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         p.options.dryRun = true;
         return std::string();
     }},
    {kHeadings[5], "--save=FILE",
     "also write the results to FILE (JSON), as found, with their marks",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         // The file name is stored as typed; nothing here checks that it can be opened.
         return fileValue(a, "a file", p.options.saveFile);
     }},
    {kHeadings[5], "--load=FILE",
     "read results saved with --save instead of searching; every file\n"
     "is checked again, and changed or missing ones are left out",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         return fileValue(a, "a file", p.options.loadFile);
     }},
    {kHeadings[6], "--summary", "a line \"N like 'NAME' (SIZE)\" before each group",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         p.options.summary = true;
         return std::string();
     }},
    {kHeadings[6], "--json", "one JSON array of groups, each an array of paths",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         return output(p, TWCommandLineOptions::Output::json);
     }},
    {kHeadings[6], "-0, --null", "end each path with NUL and each group with another NUL",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         // "-0, --null" is one row: names() gives both spellings, and both apply the same output.
         return output(p, TWCommandLineOptions::Output::nulSeparated);
     }},
    {kHeadings[6], "--index=FILE",
     "also write an index of every file for grouping across machines:\n"
     "one JSON line a file with host, path, size, modification time\n"
     "and SHA-256 (every file is read whole)",
     [](TWOptionParsing& p, const TWOptionArgument& a) {
         // Same check as --save and --load, with a different wording in the message.
         return fileValue(a, "the file to write", p.options.indexPath);
     }},
    {kHeadings[6], "-h, --help", "this text",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         // Only a flag is set here; nothing else about the run is changed.
         p.options.showHelp = true;
         return std::string();
     }},
    {kHeadings[6], "--version", "the version",
     [](TWOptionParsing& p, const TWOptionArgument&) {
         p.options.showVersion = true;
         return std::string();
     }},
};

} // namespace

std::vector<std::string> TWOptionRow::names() const {
    std::vector<std::string> names;
    // Splits the spelling at each ", " and keeps each part up to its '='. Example: "-0, --null"
    // gives -0 and --null; "--min-size=SIZE" gives --min-size; "--names=exact" and
    // "--names=similar" both give --names.
    std::string_view rest = spelling;
    while (!rest.empty()) {
        // Capping npos at the size makes the last part be taken whole.
        const std::size_t comma = std::min(rest.find(", "), rest.size());
        const std::string_view one = rest.substr(0, comma);
        names.emplace_back(one.substr(0, one.find('=')));
        // Capping at the size empties rest after the last part, which ends the loop.
        rest.remove_prefix(std::min(comma + 2, rest.size()));
    }
    return names;
}

bool TWOptionRow::takesValue() const {
    // Any '=' counts, so fixed-value rows such as --names=exact also report that they take a
    // value.
    return std::string_view(spelling).find('=') != std::string_view::npos;
}

std::optional<std::string> TWOptionRow::fixedValue() const {
    const std::string_view text = spelling;
    const std::size_t equals = text.find('=');
    // The value is fixed only when the character after the first '=' is a lowercase letter:
    // "--names=exact" gives exact, while "--min-size=SIZE", "--keep=RULE[,RULE...]" and a spelling
    // ending in '=' give nothing.
    if (equals == std::string_view::npos || equals + 1 == text.size() ||
        !(text[equals + 1] >= 'a' && text[equals + 1] <= 'z'))
        return std::nullopt;
    return std::string(text.substr(equals + 1));
}

std::span<const TWOptionRow> optionTable() {
    // The span views the static array, so it stays valid for the whole run.
    return kOptions;
}

std::string optionTableHelp() {
    // The texts start in this column; a longer spelling keeps one space before its text.
    constexpr std::size_t kTextColumn = 25;
    std::string help;
    // Starting from null makes the first row print its heading; each later new heading gets a
    // blank line before it.
    const char* heading = nullptr;
    for (const TWOptionRow& row : optionTable()) {
        if (row.heading != heading) {
            if (heading)
                help += '\n';
            heading = row.heading;
            help += heading;
            help += '\n';
        }
        std::string line = std::string("  ") + row.spelling;
        // Pads to the column, or adds one space when the line is already as long. Example: "
        // --sizes" is 9 characters and is padded to 25.
        line.resize(std::max(line.size() + 1, kTextColumn), ' ');
        std::string_view text = row.help;
        // The loop runs at least once, so a row with empty help still prints its spelling line.
        // Each line after the first starts as 25 spaces: a two-line text gives the spelling with
        // its first line, then the indented second line.
        for (bool first = true; !text.empty() || first; first = false) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            if (!first)
                line.assign(kTextColumn, ' ');
            line += text.substr(0, end);
            help += line;
            help += '\n';
            // Capping at the size ends the loop after a last line without a newline; a text ending
            // in '\n' adds no blank line.
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }
    return help;
}
