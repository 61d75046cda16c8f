#pragma once

#include "engine/TWParamValue.h"
#include "model/TWPictureFingerprint.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings of one search, read once from its parameter dictionary and fixed for the life
// of its controller. Every flag starts off and reading only turns flags on, so reading one
// dictionary into fresh settings gives exactly what the dictionary names.
struct TWSearchSettings {
    // Filters.
    bool willTreatPackagesAsFiles = false;
    bool willIgnoreInvisibles = false;
    bool willFilterSymLinksAndAliases = false;
    bool willFilterSizesLessThan = false;
    bool willFilterSizesGreaterThan = false;
    bool willFilterExtensions = false;
    bool willFilterTypes = false;
    bool willFilterCreators = false;
    bool excludeExtensions = false;
    bool excludeTypes = false;
    bool excludeCreators = false;
    // Criteria.
    bool matchModified = false;
    bool matchHFSType = false;
    bool matchHFSCreator = false;
    bool matchExtension = false;
    bool matchExactNames = false;
    bool matchSimilarNames = false;
    bool matchSizes = false;
    bool matchCreated = false;
    bool matchContents = false;
    bool matchResourceFork = false;
    // Whole folders of identical contents are reported as groups of their own (implies
    // contents).
    bool matchWholeFolders = false;
    // Pictures that look alike (TWSimilarPictures): files that are no pictures are left out,
    // and the groups are split by the fingerprints of the pictures, at this level.
    bool matchPictures = false;
    TWPictureSimilarity pictureSimilarity = TWPictureSimilarity::normal;

    std::vector<std::string> extensions;  // compared as stored, but for a leading dot
    std::vector<std::string> hfsTypes;    // each between single quotes
    std::vector<std::string> hfsCreators; // each between single quotes
    std::uint64_t minimumSize = 0;
    std::uint64_t maximumSize = 0;
    // Folders whose files are searched and grouped like any other but never acted on, as
    // given (raw bytes); the controller standardizes them like start paths.
    std::vector<std::string> referenceFolders;
    // Folders the walk never enters, as given (raw bytes): known by identity once the walk
    // begins, so that a folder reached by another path is left out too.
    std::vector<std::string> excludedFolders;

    // Sets the settings that the dictionary's keys name. A size list of odd length, a filter
    // list with fewer than two elements and values of the wrong kind are ignored as a whole.
    void readParamDict(const TWSearchParams& params);

    void setExtensions(const std::vector<std::string>& list);
    void setHFSTypes(const std::vector<std::string>& list);
    void setHFSCreators(const std::vector<std::string>& list);
};

// The dictionary's keys and fixed values.
namespace TWParamKey {
inline constexpr const char* kContentsMatch = "TWContentsMatch";
inline constexpr const char* kSizesMatch = "TWSizesMatch";
inline constexpr const char* kCreatedMatch = "TWCreatedMatch";
inline constexpr const char* kModifiedMatch = "TWModifiedMatch";
inline constexpr const char* kHFSTypeMatch = "TWHFSTypeMatch";
inline constexpr const char* kHFSCreatorMatch = "TWHFSCreatorMatch";
inline constexpr const char* kExtensionMatch = "TWExtensionMatch";
inline constexpr const char* kPackageContentsFilter = "TWPackageContentsFilter";
inline constexpr const char* kInvisiblesFilter = "TWInvisiblesFilter";
inline constexpr const char* kSymLinkAliasFilter = "TWSymLinkAliasFilter";
inline constexpr const char* kExamineResourceForks = "TWExamineResourceForks";
inline constexpr const char* kWholeFoldersMatch = "TWWholeFoldersMatch";
// Similar pictures; the value is the level: kStrict, kNormal (also any other text) or kLoose.
inline constexpr const char* kPicturesMatch = "TWPicturesMatch";
inline constexpr const char* kStrict = "TWStrict";
inline constexpr const char* kNormal = "TWNormal";
inline constexpr const char* kLoose = "TWLoose";
inline constexpr const char* kNamesMatch = "TWNamesMatch";
inline constexpr const char* kExact = "TWExact";
inline constexpr const char* kSimilar = "TWSimilar";
inline constexpr const char* kSizeFilter = "TWSizeFilter";
inline constexpr const char* kLessThan = "TWLessThan";
inline constexpr const char* kGreaterThan = "TWGreaterThan";
inline constexpr const char* kExtensionFilter = "TWExtensionFilter";
inline constexpr const char* kHFSTypeFilter = "TWHFSTypeFilter";
inline constexpr const char* kHFSCreatorFilter = "TWHFSCreatorFilter";
inline constexpr const char* kExclude = "TWExclude";
inline constexpr const char* kInclude = "TWInclude";
// A list of folder paths (texts): the reference folders.
inline constexpr const char* kReferenceFolders = "TWReferenceFolders";
// A list of folder paths (texts): the folders left out.
inline constexpr const char* kExcludedFolders = "TWExcludedFolders";
} // namespace TWParamKey
