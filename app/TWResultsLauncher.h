#pragma once

#include "engine/TWSavedResults.h"
#include "setup/TWSearchLauncher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TWDigestCache;
class QWidget;
class TWResultsWindowController;
class TWSearchController;
class TWTrash;
class TWMainThread;

// Starts each search the setup views ask for in a results window of its own, and keeps track
// of the searches so that quitting can let running ones end before the process does. Searches
// use the digest cache while the preference says so (TWPreferences), or always once
// useDigestCache() was called (--cache); all of them share one TWDigestCache.
class TWResultsLauncher final : public TWSearchLauncher {
    Q_DECLARE_TR_FUNCTIONS(TWResultsLauncher)
public:
    TWResultsLauncher(TWTrash& trash, TWMainThread& mainThread);

    void launchSearch(const std::vector<std::string>& startPaths,
                      const TWSearchParams& params) override;
    // Reads and checks the file; on success a results window shows what is left of it, else
    // a message box, over the active window, says why not.
    void openSavedResults(const std::string& file) override;
    // A results window on results already read from `file`.
    TWResultsWindowController* showSavedResults(TWLoadedResults loaded, const std::string& file);
    // Why a results file cannot be opened, for a message box.
    static QString problemText(const std::string& file, const TWSavedResultsProblem& problem);

    // Asks once, when a results window's search still runs or its Select by Rule choices
    // were not saved, whether to quit all the same.
    bool mayQuit(QWidget* parent) override;
    // Asks the question (`text` says what would be lost); true to quit. Tests replace it.
    using QuitQuestion = std::function<bool(QWidget* parent, const QString& text)>;
    void setQuitQuestion(QuitQuestion question) { quitQuestion_ = std::move(question); }
    // What mayQuit() would ask about: empty when nothing would be lost.
    QString quitQuestionText() const;

    // Tells every search still running to stop and lets their ends run, for at most
    // `milliseconds`.
    void stopRunningSearches(int milliseconds);

    // The searches started so far that are still alive.
    std::vector<std::shared_ptr<TWSearchController>> liveSearches() const;

    // Every later search uses the digest cache, whatever the preference.
    void useDigestCache() { cacheAlways_ = true; }

private:
    // Shows the window, tracks its search and lets its File › Open Results… come here.
    void present(TWResultsWindowController* window);

    TWTrash& trash_;
    TWMainThread& mainThread_;
    std::vector<std::weak_ptr<TWSearchController>> searches_;
    std::vector<QPointer<TWResultsWindowController>> windows_;
    QuitQuestion quitQuestion_;
    bool cacheAlways_ = false;
    std::shared_ptr<TWDigestCache> digestCache_; // opened for the first search that uses it
};
