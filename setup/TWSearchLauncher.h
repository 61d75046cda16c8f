#pragma once

#include "engine/TWParamValue.h"

class QWidget;

#include <string>
#include <vector>

// What the search views hand a new search to. The application makes a search controller of
// the start paths (raw bytes) and the dictionary, brings its window to the front and starts
// it; every call makes a new search with its own window, while earlier ones may still run.
class TWSearchLauncher {
public:
    virtual ~TWSearchLauncher() = default;
    virtual void launchSearch(const std::vector<std::string>& startPaths,
                              const TWSearchParams& params) = 0;
    // Opens a results window on the results saved in `file` (raw bytes), or tells the user
    // why it cannot; File › Open Results… calls it.
    virtual void openSavedResults(const std::string& file) { (void)file; }
    // Before the application quits: whether it may, asking the user once (over `parent`)
    // when a search still runs or results hold choices not saved.
    virtual bool mayQuit(QWidget* parent) {
        (void)parent;
        return true;
    }
};
