#pragma once

#include <string>

// The user's home folder: $HOME when it is an absolute path, else the password database's
// entry for the effective user. Empty when neither gives one; nothing then stands in for it
// (the root folder least of all).
std::string homeFolder();

// The folder for the user's caches: $XDG_CACHE_HOME when it is an absolute path, else
// ~/.cache. Empty when there is no home folder either.
std::string cacheHomeFolder();
