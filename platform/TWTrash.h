#pragma once

#include "platform/TWStatSnapshot.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

// What moving one item to the Trash did.
struct TWTrashOutcome {
    bool moved = false;  // the item is in the Trash now
    std::string newPath; // where it is, when moved
    // Where the item's AppleDouble companion "._NAME" went with it; empty when it had none or
    // the companion stayed.
    std::string companionNewPath;
    int error = 0; // errno of the failure, when not moved
    // Not moved because the item at its name was not the version expected, or because what
    // the rename moved was not and it was put back where it was.
    bool notAsExpected = false;
    // What the rename moved was not the version expected, and it could not be put back: it is
    // in the Trash at this path (its info file tells where it was).
    std::string strandedPath;
};

// One item to move, named relative to its folder, which the caller holds open and has checked
// to be the folder it means: nothing is looked up by path again.
struct TWTrashItem {
    int folderFd = -1;        // the item's folder (an O_PATH descriptor will do)
    std::string name;         // the item's name in it: one component
    std::string absolutePath; // where the item is, for the info file's Path= and for finding
                              // the mount it is on; may be longer than PATH_MAX
    // The version to move: just before the rename the item must still be it, and what the
    // rename moved must be it afterwards, or it goes back (renameIfStill). Nothing: moved as
    // found.
    std::optional<TWStatSnapshot> expected;
    std::function<void()> beforeMove; // for tests: between the last look and the rename
};

// The Trash as the results window uses it. The desktop implementation keeps the shared
// freedesktop.org Trash layout that file managers read; tests put a double in its place.
class TWTrash {
public:
    virtual ~TWTrash() = default;

    // Moves the item at `absolutePath` (raw bytes, not followed if it is a link) into the
    // trash of its file system. Never copies across devices, never deletes.
    virtual TWTrashOutcome moveToTrash(const std::string& absolutePath) = 0;
    // Moves the item `item` names, relative to its held folder, into the trash of its file
    // system; what clean-up actions use.
    virtual TWTrashOutcome moveToTrashAt(const TWTrashItem& item) = 0;

    // Whether the path lies inside the files/ folder of a trash (home or top-level).
    virtual bool isInsideTrash(const std::string& absolutePath) const = 0;
    // Whether the path lies anywhere inside a trash folder (files/, info/ or elsewhere in it):
    // no copy there may count as the one that stays.
    virtual bool isInsideAnyTrash(const std::string& absolutePath) const {
        return isInsideTrash(absolutePath);
    }
    // The same for a path known to name no link above its last component (a path the walk
    // made, or one read back from an open folder), decided by its text: what clean-ups ask
    // of every member, so it must cost no system call per path.
    virtual bool isPhysicalPathInsideAnyTrash(const std::string& physicalPath) const {
        return isInsideAnyTrash(physicalPath);
    }

    // The home trash's files/ folder, the one the path view shows as "Trash".
    virtual std::string homeTrashFilesFolder() const = 0;
};

// The freedesktop.org Trash: the home trash $XDG_DATA_HOME/Trash (default
// ~/.local/share/Trash) and, for items on other mounts, $topdir/.Trash/$uid or
// $topdir/.Trash-$uid. Environment variables are read at each call, so tests can point HOME
// and XDG_DATA_HOME at temporary folders. Holds no state; safe to use from any thread.
//
// moveToTrash:
// - The item's folder is resolved (links in it followed), its last component is not: a
//   link goes to the trash as the link. Path= in the info file is that resolved path, or,
//   in a top-level trash, the same path relative to $topdir.
// - An item on the home trash's device goes to the home trash (created 0700 when missing);
//   any other item goes to a trash at the top of its own mount. The item is only ever
//   renamed, so it is never copied across devices and never replaces anything already in
//   the trash; when no trash on its mount can be used the outcome carries the errno of the
//   last attempt (EXDEV when none could be attempted).
// - A name taken in the trash becomes "stem.N.ext" ("name.N" without an extension, and a
//   leading period does not start an extension); newPath is the name really used.
// - The item's AppleDouble companion "._NAME" in the same folder (a regular file), which
//   holds the item's Finder information and resource fork, follows it into the same trash
//   as "._" and the item's name there, with an info file of its own, so that restoring
//   both brings the item back whole. A companion that cannot follow stays where it was;
//   the item itself counts as moved. An item whose own name begins with "._" moves alone.
// - An item already inside a trash's files/ folder is reported as moved, at its own path,
//   without any file operation. A path naming a trash folder itself or one of the folders
//   above it is refused with EINVAL.
// - Errors: EINVAL for a path that is not absolute or ends in "." or ".."; the errno of the
//   failing call otherwise (ENOENT for a missing item). A failure leaves the item in place
//   and removes the info file it had made.
//
// moveToTrashAt works the same way from the held folder: the folder is never resolved again,
// Path= is `absolutePath` (of any length), and the item moves only through renameIfStill when
// a version is expected.
class TWFreedesktopTrash final : public TWTrash {
public:
    TWTrashOutcome moveToTrash(const std::string& absolutePath) override;
    TWTrashOutcome moveToTrashAt(const TWTrashItem& item) override;
    // Decided by path components: the path (after "." and ".." are taken out, and again with
    // the existing folders above it resolved) lies below the home trash's files/ folder, or
    // below $topdir/.Trash/$uid/files or $topdir/.Trash-$uid/files of a mount point $topdir.
    // The item itself need not exist.
    bool isInsideTrash(const std::string& absolutePath) const override;
    // The same for the whole trash folders: the home trash, $topdir/.Trash (any user's) and
    // $topdir/.Trash-$uid, and any ".Trash" folder above the item.
    bool isInsideAnyTrash(const std::string& absolutePath) const override;
    bool isPhysicalPathInsideAnyTrash(const std::string& physicalPath) const override;
    // homeTrashFolder() + "/files"; empty when no home folder is known.
    std::string homeTrashFilesFolder() const override;

    // $XDG_DATA_HOME/Trash when that variable holds an absolute path, else
    // $HOME/.local/share/Trash (the password database's home when HOME is unset or not
    // absolute); empty when no home folder is known.
    std::string homeTrashFolder() const;

    // The one instance the applications use.
    static TWFreedesktopTrash& standard();

private:
    // The home trash as given and with its links resolved, made again only when the given
    // path changes (tests move HOME). Guarded: any thread may ask.
    struct HomeTrashForms {
        std::string given;
        std::string normal;
        std::string resolved;
    };
    HomeTrashForms homeTrashForms() const;
    mutable std::mutex homeFormsLock_;
    mutable HomeTrashForms homeForms_;
};
