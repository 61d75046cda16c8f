#pragma once

#include <string>
#include <vector>

// The desktop application's preferences (QSettings of the application's organisation and
// name) that are no window's own state.
namespace TWPreferences {

inline constexpr const char* kDigestCacheKey = "DigestCache";

// Whether searches keep and use the digest cache (TWDigestCache); off until the user turns
// it on in the Preferences dialog.
bool digestCacheEnabled();
void setDigestCacheEnabled(bool enabled);

inline constexpr const char* kExcludedFoldersKey = "ExcludedFolders";

// The folders searches leave out, as the main window's views last showed them (raw bytes,
// kept as bytes so that a name that is no UTF-8 comes back unchanged).
std::vector<std::string> excludedFolders();
void setExcludedFolders(const std::vector<std::string>& folders);

} // namespace TWPreferences
