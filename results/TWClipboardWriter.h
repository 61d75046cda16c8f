#pragma once

#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

// Puts absolute paths on the clipboard.
//
// One path goes as plain text, the path read as UTF-8; when its bytes are not UTF-8 that
// text cannot name the file, so the exact bytes go along as a percent-encoded text/uri-list
// entry. Several paths go as plain text, one path a line, and always as a text/uri-list
// with one URI a line, so that whatever receives them finds every file whatever its bytes.
class TWClipboardWriter {
public:
    static std::unique_ptr<QMimeData> mimeDataForPath(const std::string& rawPath);
    static std::unique_ptr<QMimeData> mimeDataForPaths(const std::vector<std::string>& rawPaths);
    static void copyPath(const std::string& rawPath);
    static void copyPaths(const std::vector<std::string>& rawPaths);
};
