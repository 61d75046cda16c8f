#pragma once

#include <QString>

#include <string>

class TWFileSystemPath;

// Whether a file's path, as the window shows it, holds a text, ignoring case: the filter box
// over the groups. A million paths are tested in well under the time a key press may take:
// a path of printable ASCII is built into one reused buffer and searched byte by byte
// against an ASCII text; only other paths, or other texts, go through Qt's full case folding
// of the path's display text (where, say, the Kelvin sign matches "k"). Not thread-safe: one
// filter per thread.
class TWPathTextFilter {
public:
    explicit TWPathTextFilter(const QString& text);

    bool matches(const TWFileSystemPath& node);

private:
    QString text_;
    std::string asciiText_; // lower case; empty when the text is not all printable ASCII
    std::string path_;      // the buffer each path is built in
};
