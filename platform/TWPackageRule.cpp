/*
 * Decides whether a folder counts as a package. It first compares the extension with a fixed list,
 * ignoring ASCII case only, and then checks whether "Contents/Info.plist" exists below the folder,
 * looked up relative to the folder's directory descriptor.
 */
#include "platform/TWPackageRule.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

constexpr std::string_view kPackageExtensions[] = {
    "app",       "bundle",       "framework",     "plugin",     "kext",        "pkg",
    "mpkg",      "rtfd",         "photoslibrary", "xcodeproj",  "xcworkspace", "playground",
    "appex",     "xpc",          "qlgenerator",   "mdimporter", "prefPane",    "saver",
    "wdgt",      "component",    "vst",           "vst3",       "key",         "pages",
    "numbers",   "sparsebundle", "fcpbundle",     "logicx",     "band",        "musiclibrary",
    "aplibrary", "dSYM",
};

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Both sides are lowered byte by byte, so "Bundle" matches "bundle" and "PREFPANE" matches
// "prefPane"; non-ASCII bytes must be equal.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

} // namespace

namespace TWPackageRule {

bool hasPackageExtension(std::string_view extension) {
    for (std::string_view known : kPackageExtensions)
        if (equalIgnoringAsciiCase(extension, known))
            return true;
    return false;
}

bool isFilePackage(TWItemLocation folder, std::string_view extension) {
    if (hasPackageExtension(extension))
        return true;
    if (folder.name == nullptr || folder.name[0] == '\0')
        return false;
    std::string infoPlist(folder.name);
    infoPlist += "/Contents/Info.plist";
    // With flags 0, links on the way are followed, and any failure, including a denied search,
    // counts as no package.
    return ::faccessat(folder.directoryFd, infoPlist.c_str(), F_OK, 0) == 0;
}

} // namespace TWPackageRule
