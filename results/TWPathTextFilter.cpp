/*
 * The constructor keeps a lower-case byte copy of the text when all of it is printable ASCII.
 * matches builds each path into path_ and takes the byte search when the path is ASCII too.
 * Otherwise it compares against the path's display text, ignoring case.
 */
#include "results/TWPathTextFilter.h"

#include "model/TWFileSystemPath.h"
#include "platform/TWDisplayText.h"

#include <string_view>

namespace {

bool isPrintableAscii(char c) {
    return c >= 0x20 && c < 0x7f;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

TWPathTextFilter::TWPathTextFilter(const QString& text) : text_(text) {
    // toStdString gives UTF-8. Any character outside ASCII then yields bytes that fail the
    // printable test, whether char is signed or not, and that empties asciiText_.
    const std::string bytes = text.toStdString();
    for (char c : bytes) {
        if (!isPrintableAscii(c)) {
            asciiText_.clear();
            return;
        }
        asciiText_ += asciiLower(c);
    }
}

bool TWPathTextFilter::matches(const TWFileSystemPath& node) {
    path_.clear();
    node.appendAbsolutePath(path_);
    if (!asciiText_.empty()) {
        // Printable ASCII shows as itself and folds only to ASCII: a byte search decides.
        bool ascii = true;
        // The loop lowers path_ in place while it checks every byte.
        for (char& c : path_) {
            ascii = ascii && isPrintableAscii(c);
            c = asciiLower(c);
        }
        if (ascii)
            return std::string_view(path_).find(asciiText_) != std::string_view::npos;
        // The lowered buffer is rebuilt, so the display text is made from the path's own bytes.
        path_.clear();
        node.appendAbsolutePath(path_);
    }
    return QString::fromStdString(displayTextForBytes(path_)).contains(text_, Qt::CaseInsensitive);
}
