#pragma once

#include "setup/TWSearchLauncher.h"

#include <memory>
#include <vector>

class TWDigestCache;
class TWSearchController;
class TWTrash;
class TWMainThread;

// Starts each search the setup views ask for in a results window of its own, and keeps track
// of the searches so that quitting can let running ones end before the process does. Searches
// use the digest cache while the preference says so (TWPreferences), or always once
// useDigestCache() was called (--cache); all of them share one TWDigestCache.
class TWResultsLauncher final : public TWSearchLauncher {
public:
    TWResultsLauncher(TWTrash& trash, TWMainThread& mainThread);

    void launchSearch(const std::vector<std::string>& startPaths,
                      const TWSearchParams& params) override;

    // Tells every search still running to stop and lets their ends run, for at most
    // `milliseconds`.
    void stopRunningSearches(int milliseconds);

    // The searches started so far that are still alive.
    std::vector<std::shared_ptr<TWSearchController>> liveSearches() const;

    // Every later search uses the digest cache, whatever the preference.
    void useDigestCache() { cacheAlways_ = true; }

private:
    TWTrash& trash_;
    TWMainThread& mainThread_;
    std::vector<std::weak_ptr<TWSearchController>> searches_;
    bool cacheAlways_ = false;
    std::shared_ptr<TWDigestCache> digestCache_; // opened for the first search that uses it
};
