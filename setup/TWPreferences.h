#pragma once

// The desktop application's preferences (QSettings of the application's organisation and
// name) that are no window's own state.
namespace TWPreferences {

inline constexpr const char* kDigestCacheKey = "DigestCache";

// Whether searches keep and use the digest cache (TWDigestCache); off until the user turns
// it on in the Preferences dialog.
bool digestCacheEnabled();
void setDigestCacheEnabled(bool enabled);

} // namespace TWPreferences
