/*
 * Mimics the application's launch of a search. It builds a controller bound to the Qt main-thread
 * helper and attaches a fresh probe window. It then shows, raises and focuses that window, and
 * only after that starts the search. Each controller and window pair is kept in searches.
 */
#pragma once

#include "engine/TWSearchController.h"
#include "results/TWQtMainThread.h"
#include "setup/TWSearchLauncher.h"
#include "support/TWProbeSearchWindow.h"

#include <memory>
#include <string>
#include <vector>

// What the application does with a new search, with the probe window in place of the
// results window.
class TWWindowLauncher final : public TWSearchLauncher {
public:
    struct Search {
        std::shared_ptr<TWSearchController> controller;
        std::unique_ptr<TWProbeSearchWindow> window;
    };
    void launchSearch(const std::vector<std::string>& startPaths,
                      const TWSearchParams& params) override {
        Search search{TWSearchController::searchControllerWithStartPaths(
                          startPaths, params, TWQtMainThread::instance()),
                      std::make_unique<TWProbeSearchWindow>()};
        // setWindow receives only a raw pointer; the unique_ptr stored in searches owns the
        // window.
        search.controller->setWindow(search.window.get());
        search.window->show();
        search.window->raise();
        search.window->activateWindow();
        search.controller->startSearch();
        searches.push_back(std::move(search));
    }
    // Every launched search in launch order, kept alive for tests to inspect.
    std::vector<Search> searches;
};
