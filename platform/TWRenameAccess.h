#pragma once

// Whether this process could move the item `name` out of the folder `folderFd` (rename it away
// or put another name in its place), as far as can be told without trying: the folder is
// writable and searchable (a read-only mount says EROFS), neither the folder nor the item is
// immutable or append-only, and a sticky folder lets this user move the item. 0, or the errno
// the attempt would most likely fail with. What a dry run predicts with.
int renameAccessError(int folderFd, const char* name);
