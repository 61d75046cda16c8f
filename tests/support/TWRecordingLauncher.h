/*
 * Records each search launch and each saved-results file in order, and counts quit questions,
 * answering each with quitAnswer.
 */
#pragma once

#include "setup/TWSearchLauncher.h"

#include <string>
#include <vector>

// Writes down every search the views start instead of opening a window.
class TWRecordingLauncher final : public TWSearchLauncher {
public:
    struct Launch {
        std::vector<std::string> startPaths;
        TWSearchParams params;
    };
    void launchSearch(const std::vector<std::string>& startPaths,
                      const TWSearchParams& params) override {
        launches.push_back({startPaths, params});
    }
    void openSavedResults(const std::string& file) override { openedResults.push_back(file); }
    bool mayQuit(QWidget*) override {
        ++quitQuestions;
        return quitAnswer;
    }
    int quitQuestions = 0;
    // quitAnswer starts true, so a view asking to quit is let go unless a test says otherwise.
    bool quitAnswer = true;
    std::vector<Launch> launches;
    std::vector<std::string> openedResults;
};
