#pragma once

#include <string>

// An item below a start folder that a search left out because it could not be read, or
// because it changed while the search went on: a file, a folder, a link, a package, or a
// file the index could not list. Items a filter leaves out, or met before by another path,
// are no such items.
struct TWSkippedItem {
    enum class Reason {
        unreadable,       // `error` (an errno) says why
        changed,          // replaced, written to or moved since the walk met it
        removed,          // gone since the walk met it
        unreadableInside, // a package with something inside that could not be read whole
        unreadableFork,   // a file whose resource fork could not be read
        undecodable // a file named like a picture that is none we can decode: `detail` says why
    };
    std::string path; // raw bytes
    Reason reason = Reason::unreadable;
    int error = 0;
    std::string detail; // the decoder's own words, English

    bool operator==(const TWSkippedItem&) const = default;

    // "Permission denied", "it changed during the search", ...: the English reason, for the
    // command line.
    std::string reasonText() const;
};
