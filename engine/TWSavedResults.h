#pragma once

#include "engine/TWParamValue.h"
#include "model/TWDuplicateGroup.h"
#include "platform/TWExpected.h"
#include "platform/TWStatSnapshot.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class TWSearchController;

// The results of a search as a file, to be read again later instead of searching: a JSON
// document (RFC 8259, UTF-8) of this shape, written with "format" and "version" first:
//
//   {
//     "format": "twinfind-results",
//     "version": 1,
//     "search": {
//       "startFolders": ["/home/ada/Pictures"],       (standardized, in the order given)
//       "referenceFolders": ["/media/backup"],
//       "parameters": {"TWContentsMatch": ""}         (the parameter dictionary: texts,
//     },                                               numbers and lists of them)
//     "groups": [
//       [
//         {"path": "/home/ada/Pictures/a.jpg", "size": 1234,
//          "modified": [1700000000, 123456789], "changed": [1700000000, 123456789],
//          "device": 2049, "inode": 131073, "reference": false, "kept": true},
//         ...
//       ],
//       ...
//     ]
//   }
//
// Paths and other texts are raw bytes written as jsonStringForBytes writes them (a byte that
// is no UTF-8 as \udcXX). Each file carries the version the search saw of it (size, times
// as seconds and nanoseconds, device, inode: TWFileVersion) and its marks: "reference" for a
// file in a reference folder, "kept" for the file the keep rules chose in its group. Readers
// skip keys they do not know; a newer format says so with a higher version.
inline constexpr const char* kSavedResultsFormat = "twinfind-results";
inline constexpr std::int64_t kSavedResultsVersion = 1;

// What a results file holds, once its files are nodes.
struct TWSavedResults {
    std::vector<std::string> startFolders;     // standardized, in the order given
    std::vector<std::string> referenceFolders; // standardized
    TWSearchParams params;                     // its reference folders standardized
    std::vector<TWDuplicateGroupRef> groups;
    std::unordered_set<const TWFileSystemPath*> kept; // at most one member of each group
};

// The folders a search was started on, standardized, in the order given (its reference
// folders, searched too, left out).
std::vector<std::string> startFoldersOf(const TWSearchController& search);

// The results of a finished search, with no kept marks yet.
TWSavedResults savedResultsOf(const TWSearchController& search);

// Writes the document to `out`; false when writing failed.
bool writeSavedResults(std::FILE* out, const TWSavedResults& results);
struct TWSavedDocument;
// The same for a document as read (parseSavedResults), files and all.
bool writeSavedDocument(std::FILE* out, const TWSavedDocument& document);
// Writes the document to the file at `path`: into a new file beside it that is then renamed
// over it, so that a file already there is replaced whole or not at all, and the new one is
// on the disk (fsync) before it takes the name. A path that names something other than a
// regular file (a FIFO, /dev/stdout) is written straight into. 0, or the errno of the
// failure; a failure leaves whatever was at `path` as it was.
int saveResultsToFile(const std::string& path, const TWSavedResults& results);

// Why a results file could not be read. The texts are English, for the command line.
struct TWSavedResultsProblem {
    enum class Kind {
        none,
        unreadable,     // the file could not be read; `error` is the errno
        notRegularFile, // a FIFO, a device, a folder: results are read from regular files only
        foreign,        // no results file: not a JSON object whose first key is "format"
                        // with the value "twinfind-results"
        newerVersion,   // a results file of a later version (`version`) than this one reads
        malformed,      // a results file that breaks the format at `line`, `column`
    };
    Kind kind = Kind::none;
    int error = 0;
    std::int64_t version = 0;
    std::size_t line = 0;
    std::size_t column = 0;
    std::string expected; // malformed: what was expected there, as "a string"
};

// One file as the document has it.
struct TWSavedFile {
    std::string path;
    TWFileVersion version;
    bool reference = false;
    bool kept = false;
};

// The document as read, before any file is looked at.
struct TWSavedDocument {
    std::vector<std::string> startFolders;
    std::vector<std::string> referenceFolders;
    TWSearchParams params;
    std::vector<std::vector<TWSavedFile>> groups;
};

// The document, or why it cannot be read.
using TWSavedDocumentReading = TWExpected<TWSavedDocument, TWSavedResultsProblem>;

// Reads the whole document; nothing when any part of it is malformed or foreign. A path must
// be absolute and hold no NUL; times' nanoseconds lie below 10^9.
TWSavedDocumentReading parseSavedResults(std::string_view text);

// The saved results checked against the disk now, as a search would leave them.
struct TWLoadedResults {
    TWSavedResults results;
    std::size_t filesGone = 0;     // missing now
    std::size_t filesChanged = 0;  // present, but not the version saved
    std::size_t groupsLeftOut = 0; // left with fewer than two files
};

// Makes a node of every file that is still exactly the version saved (looked at without
// following a final link) and leaves out the others; a group left with fewer than two files
// leaves the results. The groups are ordered as a search orders them, largest total first
// and the largest file first inside each. Marks are taken over from the document.
TWLoadedResults checkSavedResults(const TWSavedDocument& document);

// The results checked against the disk, or why they cannot be read.
using TWSavedResultsLoading = TWExpected<TWLoadedResults, TWSavedResultsProblem>;

// Reads the file at `path`, parses it whole and checks it (the three steps above). Only a
// regular file is read (a final link followed), and only as far as its size when opened; a
// document too large for the memory there is gives `unreadable` with ENOMEM.
TWSavedResultsLoading loadSavedResults(const std::string& path);

// The one-line message for a results file that could not be read, without a program's name.
std::string savedResultsProblemText(const std::string& file, const TWSavedResultsProblem& problem);
