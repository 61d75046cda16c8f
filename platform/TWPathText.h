#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Path text. A path is bytes, as Linux keeps it: any byte but NUL may be part of a name ("/"
// only as the separator), and nothing here reads the bytes as UTF-8. The functions in the
// first part read text only and never ask the file system; those in the second part do, and
// say so.
namespace TWPathText {

// A path's folder and the name of its last component in that folder.
struct Split {
    std::string folder;
    std::string name;

    bool operator==(const Split&) const = default;
};

// Trailing slashes are no part of the last name, and the run of slashes before it belongs to
// neither part:
//   "/a/b" -> {"/a", "b"}    "/a/b/" -> {"/a", "b"}    "/a//b" -> {"/a", "b"}
//   "/a"   -> {"/", "a"}     "a/b"   -> {"a", "b"}     "a"     -> {"", "a"}
//   "/"    -> {"/", ""}      ""      -> {"", ""}
// The root is no entry of any folder: it has no name, and its folder is itself. An empty
// folder means the text names none (a name relative to the current or a held folder).
Split splitPath(std::string_view path);

// splitPath's folder.
std::string parentOf(std::string_view path);

// splitPath's name, except that the root's is "/", the name it is shown by.
std::string lastName(std::string_view path);

// `name` in `folder`, with one slash between: ("/", "x") -> "/x", ("/a/", "x") -> "/a/x". An
// empty folder leaves the name relative, and an empty name leaves the folder as it is.
std::string join(std::string_view folder, std::string_view name);

// The components between the slashes, in order, without empty ones; "." and ".." stay as
// written. The views point into `path`.
std::vector<std::string_view> componentsOf(std::string_view path);

// The absolute path made of `components`: "/" when there are none.
std::string absolutePathOf(std::span<const std::string_view> components);

// Single slashes, no "." components and no trailing slash; ".." stays, since only the file
// system knows where it leads after a link. "/" and "" stay as they are; a relative path that
// comes to nothing is ".".
std::string tidied(std::string_view path);

// tidied, and each ".." takes away the component before it by the text alone: what
// comparisons use for items that may be gone. ".." at the root stays at the root; a relative
// path keeps the ".." that leave it.
std::string lexicallyNormal(std::string_view path);

// Whether `path` is `folder` or lies below it, by the text: "/a/b" holds "/a/b" and "/a/b/c",
// not "/a/bc"; "/" holds every absolute path. Trailing slashes on either side are ignored;
// other spellings ("//", ".", "..") are not made equal here, so callers pass tidied or
// normal paths. An empty folder holds nothing.
bool isAtOrBelow(std::string_view folder, std::string_view path);

// isAtOrBelow, but not `folder` itself.
bool isBelow(std::string_view folder, std::string_view path);

// ---- What the file system says ----

// The real path of an existing item, every link followed; empty when it cannot be had, with
// errno telling why.
std::string physicalPath(const std::string& path);

// An absolute path with "." and repeated and trailing slashes removed and ".." resolved
// physically, as `cd -P` does: "LINK/.." is the folder that holds the link's target, not the
// folder that holds the link. Where the path so far cannot be resolved (it is missing), ".."
// takes away the last component by the text.
std::string physicallyNormal(std::string_view absolutePath);

// `normalPath` (absolute, as lexicallyNormal gives it) with its deepest existing part
// resolved and the rest appended as written, so that a path reached through a link compares
// equal to the real one even when its end is gone. With `resolveLast` false the last
// component is never resolved: a link is then compared as the link itself.
std::string resolvedAsFarAsExists(const std::string& normalPath, bool resolveLast);

// The real path when `path` is a symbolic link to a folder; otherwise `path` as it is.
std::string resolvedIfLinkToFolder(const std::string& path);

// Makes the folder `path` and the missing folders above it, each with `mode` (less the
// umask). Links on the way are followed. 0 when `path` is then a folder, else an errno
// (ENOTDIR when something other than a folder is in the way). An empty path makes nothing.
int makeFolders(std::string_view path, mode_t mode);

} // namespace TWPathText
