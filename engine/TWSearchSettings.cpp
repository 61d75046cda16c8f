/*
 * Reads a search's parameter dictionary into the settings. A criterion key turns its flag on by
 * presence alone, and some keys also turn on the criteria they need. Text values pick the name and
 * picture levels, a size list of kind/bound pairs sets the size bounds, and each filter list sets
 * a mode and its entries. The setters normalize entries and set each filter flag only when entries
 * remain, so a filter list with no text entries ends with its flag off even though readParamDict
 * turned it on first.
 */
#include "engine/TWSearchSettings.h"

namespace {

// Elements that are not text are dropped without notice, so a list of only numbers gives an empty
// result.
std::vector<std::string> textsOf(const TWParamValue& value) {
    std::vector<std::string> texts;
    for (const TWParamValue& element : value.list())
        if (element.isText())
            texts.push_back(element.text());
    return texts;
}

// A type or creator entry between single quotes, as the file's code text is.
std::vector<std::string> quotedCodes(const std::vector<std::string>& list) {
    std::vector<std::string> codes;
    codes.reserve(list.size());
    // Each entry is taken by copy so it can be quoted in place: "TEXT" and "'TEXT" both become
    // "'TEXT'".
    for (std::string entry : list) {
        if (entry.empty() || entry.front() != '\'')
            entry.insert(entry.begin(), '\'');
        if (entry.back() != '\'')
            entry.push_back('\'');
        codes.push_back(std::move(entry));
    }
    return codes;
}

// A filter list is the mode text and the list of entries; true when it has that shape.
bool readFilterList(const TWSearchParams& params, const char* key, bool& exclude,
                    std::vector<std::string>& entries) {
    auto found = params.find(key);
    if (found == params.end() || !found->second.isList())
        return false;
    const TWParamValue::List& list = found->second.list();
    if (list.size() < 2)
        return false;
    // Only the exact kExclude text means exclude; kInclude, any other text or a non-text mode all
    // mean include.
    exclude = list[0].isText(TWParamKey::kExclude);
    // Elements after the second are ignored.
    entries = textsOf(list[1]);
    return true;
}

} // namespace

void TWSearchSettings::readParamDict(const TWSearchParams& params) {
    auto has = [&](const char* key) { return params.count(key) != 0; };

    // One text value can match at most one of kExact and kSimilar, so at most one name criterion
    // is set here.
    if (auto names = params.find(TWParamKey::kNamesMatch); names != params.end()) {
        if (names->second.isText(TWParamKey::kExact))
            matchExactNames = true;
        if (names->second.isText(TWParamKey::kSimilar))
            matchSimilarNames = true;
    }
    // Comparing contents needs sizes to match first, so contents also turns sizes on.
    if (has(TWParamKey::kContentsMatch))
        matchSizes = matchContents = true;
    if (has(TWParamKey::kSizesMatch))
        matchSizes = true;
    if (has(TWParamKey::kCreatedMatch))
        matchCreated = true;
    if (has(TWParamKey::kModifiedMatch))
        matchModified = true;
    if (has(TWParamKey::kHFSTypeMatch))
        matchHFSType = true;
    if (has(TWParamKey::kHFSCreatorMatch))
        matchHFSCreator = true;
    if (has(TWParamKey::kExtensionMatch))
        matchExtension = true;
    if (has(TWParamKey::kPackageContentsFilter))
        willTreatPackagesAsFiles = true;
    if (has(TWParamKey::kInvisiblesFilter))
        willIgnoreInvisibles = true;
    if (has(TWParamKey::kSymLinkAliasFilter))
        willFilterSymLinksAndAliases = true;
    if (has(TWParamKey::kExamineResourceForks))
        matchResourceFork = true;
    // Whole folders rests on identical contents, so it turns on contents and sizes as well.
    if (has(TWParamKey::kWholeFoldersMatch))
        matchWholeFolders = matchSizes = matchContents = true;
    if (auto pictures = params.find(TWParamKey::kPicturesMatch); pictures != params.end()) {
        matchPictures = true;
        // Any other text, or a value that is not text, keeps the level already in place.
        if (pictures->second.isText(TWParamKey::kStrict))
            pictureSimilarity = TWPictureSimilarity::strict;
        else if (pictures->second.isText(TWParamKey::kLoose))
            pictureSimilarity = TWPictureSimilarity::loose;
    }

    // For example, [kLessThan, 100, kGreaterThan, 5000] sets minimumSize to 100 and maximumSize to
    // 5000. A later pair of the same kind overwrites an earlier one, and a pair of unknown kind is
    // passed over.
    if (auto sizes = params.find(TWParamKey::kSizeFilter);
        sizes != params.end() && sizes->second.isList() && sizes->second.list().size() % 2 == 0) {
        const TWParamValue::List& list = sizes->second.list();
        for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
            // A bound that is no number would read as 0 and leave out every file that is not
            // empty; the pair is passed over instead.
            if (!list[i + 1].isNumber())
                continue;
            // The bound is a 64-bit integer that stands for an unsigned byte count.
            auto bound = static_cast<std::uint64_t>(list[i + 1].number());
            if (list[i].isText(TWParamKey::kLessThan)) {
                willFilterSizesLessThan = true;
                minimumSize = bound;
            } else if (list[i].isText(TWParamKey::kGreaterThan)) {
                willFilterSizesGreaterThan = true;
                maximumSize = bound;
            }
        }
    }

    // `exclude` and `entries` are shared by the three filters; readFilterList overwrites them only
    // on success, and on failure the filter's settings are left as they were.
    std::vector<std::string> entries;
    bool exclude = false;
    if (readFilterList(params, TWParamKey::kExtensionFilter, exclude, entries)) {
        willFilterExtensions = true;
        excludeExtensions = exclude;
        setExtensions(entries);
    }
    if (readFilterList(params, TWParamKey::kHFSTypeFilter, exclude, entries)) {
        willFilterTypes = true;
        excludeTypes = exclude;
        setHFSTypes(entries);
    }
    if (readFilterList(params, TWParamKey::kHFSCreatorFilter, exclude, entries)) {
        willFilterCreators = true;
        excludeCreators = exclude;
        setHFSCreators(entries);
    }
    if (auto references = params.find(TWParamKey::kReferenceFolders); references != params.end()) {
        referenceFolders = textsOf(references->second);
        // Empty paths are removed so they never stand for a folder.
        std::erase(referenceFolders, std::string());
    }
    if (auto excluded = params.find(TWParamKey::kExcludedFolders); excluded != params.end()) {
        excludedFolders = textsOf(excluded->second);
        std::erase(excludedFolders, std::string());
    }
}

void TWSearchSettings::setExtensions(const std::vector<std::string>& list) {
    // "jpg" and ".jpg" both name the extension: the dot is not part of it.
    extensions = list;
    // Only one leading dot is stripped, so ".tar.gz" becomes "tar.gz", while "." alone is kept as
    // given because of the size check.
    for (std::string& extension : extensions)
        if (extension.size() > 1 && extension.front() == '.')
            extension.erase(0, 1);
    willFilterExtensions = !extensions.empty();
}

void TWSearchSettings::setHFSTypes(const std::vector<std::string>& list) {
    hfsTypes = quotedCodes(list);
    willFilterTypes = !hfsTypes.empty();
}

void TWSearchSettings::setHFSCreators(const std::vector<std::string>& list) {
    hfsCreators = quotedCodes(list);
    willFilterCreators = !hfsCreators.empty();
}
