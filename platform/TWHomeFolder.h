#pragma once

#include <string>

// The user's home folder: $HOME when it is an absolute path, else the password database's
// entry for the effective user. Empty when neither gives one; nothing then stands in for it
// (the root folder least of all).
std::string homeFolder();
