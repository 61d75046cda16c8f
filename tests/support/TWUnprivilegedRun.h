#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs code as a user whom file permissions bind, which root is not: root reads and enters
// everything, so a test of what cannot be read needs another user. The code runs in a child
// process: as root, after it has given up root for the user and group 65534 (nobody);
// otherwise as the user the tests run as. What the code returns comes back as text.
//
// Nothing, with `why` set, when no such user can be had (root may not change its user here),
// or that user cannot reach `folder` (a TMPDIR closed to others). The child's own gtest
// assertions count for nothing: compare what it returns.
std::optional<std::string> runUnprivileged(const std::function<std::string()>& body,
                                           const std::string& folder, std::string& why);

// Gives the folder and everything below it to the user runUnprivileged() runs as, so that the
// code can change it there (as root; elsewhere it is that user's already).
void handToUnprivilegedUser(const std::string& folder);
