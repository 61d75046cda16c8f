#pragma once

#include <string>
#include <vector>

// A start path given to a search that will yield nothing, and why.
struct TWStartPathProblem {
    enum class Kind {
        empty,      // the empty text names no folder; it is not taken as the current one
        missing,    // nothing is there (or a folder above it cannot be searched)
        unreadable, // there, but it cannot be read or listed
    };
    std::string path;         // as given
    std::string standardized; // as the search would have walked it; empty for an empty path
    Kind kind = Kind::missing;
    int error = 0; // the errno that told, where one did

    bool operator==(const TWStartPathProblem&) const = default;
};

// The start paths as a search walks them, and the given paths that will yield nothing.
struct TWStartPaths {
    std::vector<std::string> paths;
    std::vector<TWStartPathProblem> problems;
};

// Makes the start paths of a search from the paths given:
// - an empty path is refused (a problem of kind empty) and searches nothing;
// - a leading "~" or "~user" is expanded; a relative path is taken from the current folder;
// - "." components, repeated and trailing separators are removed;
// - ".." is resolved physically, as `cd -P` does: "LINK/.." is the folder that holds the
//   link's target, not the folder that holds the link;
// - a start path that is a symbolic link to a folder is resolved;
// - a path that equals or lies inside another start path is dropped, so that no file is met
//   twice.
// Paths that are missing or unreadable stay in `paths` (the walk yields nothing for them) and
// are also named in `problems`, checked at the path the search will walk.
TWStartPaths standardizeStartPaths(const std::vector<std::string>& given);

// The standardised form of one path (the rules above but the dropping); empty for an empty
// path.
std::string standardizeStartPath(const std::string& given);
