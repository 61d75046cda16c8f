/*
 * Opens a results window for each new search and for each saved results file, and decides whether
 * quitting may go ahead. Both kinds of window pass through present(), which makes the window
 * delete itself on close and gives it the shared digest cache when wanted. It also records the
 * window's search by weak pointer and the window by QPointer, and routes the window's quit and
 * open requests back here. Since neither record owns anything, quitQuestionText() and
 * liveSearches() skip entries that are gone, and present() prunes them. stopRunningSearches() uses
 * the live searches to let workers end before the process exits.
 */
#include "app/TWResultsLauncher.h"

#include "engine/TWSearchController.h"
#include "model/TWDigestCache.h"
#include "results/TWResultsWindowController.h"
#include "setup/TWPreferences.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cstring>

TWResultsLauncher::TWResultsLauncher(TWTrash& trash, TWMainThread& mainThread)
    : trash_(trash), mainThread_(mainThread) {
    // Default question: a modal box whose default is Cancel. It returns true only when the Quit
    // button was the one clicked, so Cancel or Escape gives false.
    quitQuestion_ = [](QWidget* parent, const QString& text) {
        QMessageBox question(QMessageBox::Question, tr("Quit Twinfind?"), text, QMessageBox::Cancel,
                             parent);
        question.setObjectName(QStringLiteral("quitQuestion"));
        QPushButton* quit = question.addButton(tr("&Quit"), QMessageBox::AcceptRole);
        question.setDefaultButton(QMessageBox::Cancel);
        question.exec();
        return question.clickedButton() == quit;
    };
}

QString TWResultsLauncher::quitQuestionText() const {
    int running = 0;
    int unsaved = 0;
    // A window that is both searching and holding unsaved choices counts once, as running. Null
    // entries are windows already closed.
    for (const auto& window : windows_) {
        if (!window)
            continue;
        if (window->isSearching())
            ++running;
        else if (window->holdsUnsavedChoices())
            ++unsaved;
    }
    QStringList lines;
    if (running > 0)
        lines << tr("%n search(es) still running will be stopped.", nullptr, running);
    if (unsaved > 0)
        lines << tr("The files Select by Rule chose to keep in %n results window(s) were not "
                    "saved.",
                    nullptr, unsaved);
    // Empty when both counts are zero, which mayQuit() takes as nothing to lose. For example, one
    // running search and two unsaved windows give two lines.
    return lines.join(QLatin1Char('\n'));
}

bool TWResultsLauncher::mayQuit(QWidget* parent) {
    const QString text = quitQuestionText();
    // Quits without asking when nothing would be lost, or when the question was set to an empty
    // function.
    return text.isEmpty() || !quitQuestion_ || quitQuestion_(parent, text);
}

void TWResultsLauncher::launchSearch(const std::vector<std::string>& startPaths,
                                     const TWSearchParams& params) {
    auto* window = new TWResultsWindowController(startPaths, params, trash_, mainThread_);
    present(window);
    // Started only after present(), so the controller already holds the digest cache when the
    // search begins.
    window->startSearch();
}

void TWResultsLauncher::present(TWResultsWindowController* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The cache is opened once, on first use, and shared by every later window. Turning the
    // preference off only stops handing it to new windows.
    if (cacheAlways_ || TWPreferences::digestCacheEnabled()) {
        if (!digestCache_)
            digestCache_ = std::make_shared<TWDigestCache>(TWDigestCache::defaultPath());
        window->searchController()->setDigestCache(digestCache_);
    }
    // Pruning expired entries here keeps both lists from growing with every window ever opened.
    std::erase_if(searches_, [](const auto& search) { return search.expired(); });
    searches_.push_back(window->searchController());
    std::erase_if(windows_, [](const auto& shown) { return shown.isNull(); });
    windows_.emplace_back(window);
    // Using the window as the connection's context drops these lambdas when the window is
    // destroyed. They still call into this launcher, which must outlive its windows.
    QObject::connect(window, &TWResultsWindowController::quitRequested, window, [this, window] {
        if (!mayQuit(window))
            return;
        // All windows are closed first, so each one's own close handling runs before the event
        // loop ends.
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    QObject::connect(
        window, &TWResultsWindowController::openResultsRequested, window,
        [this](const QString& file) { openSavedResults(QFile::encodeName(file).toStdString()); });
    window->show();
    window->raise();
    window->activateWindow();
}

void TWResultsLauncher::openSavedResults(const std::string& file) {
    // Loading is synchronous, so the wait cursor covers it. The cursor is restored before any
    // window or box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TWSavedResultsLoading loading = loadSavedResults(file);
    QApplication::restoreOverrideCursor();
    if (loading) {
        showSavedResults(std::move(*loading), file);
        return;
    }
    // open() rather than exec(): the alert is window-modal, returns at once and deletes itself
    // when closed.
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Open Results"),
                                  problemText(file, loading.error()), QMessageBox::Ok,
                                  QApplication::activeWindow());
    alert->setObjectName(QStringLiteral("openResultsAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

TWResultsWindowController* TWResultsLauncher::showSavedResults(TWLoadedResults loaded,
                                                               const std::string& file) {
    auto* window = new TWResultsWindowController(std::move(loaded), file, trash_, mainThread_);
    present(window);
    return window;
}

QString TWResultsLauncher::problemText(const std::string& file,
                                       const TWSavedResultsProblem& problem) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(file));
    using Kind = TWSavedResultsProblem::Kind;
    switch (problem.kind) {
    case Kind::unreadable:
        return tr("The file %1 could not be read: %2")
            .arg(name, QString::fromLocal8Bit(std::strerror(problem.error)));
    case Kind::notRegularFile:
        return tr("%1 is not a regular file; results are read from regular files only.").arg(name);
    case Kind::foreign:
        return tr("The file %1 holds no Twinfind results.").arg(name);
    case Kind::newerVersion:
        return tr("The file %1 was saved by a newer version of Twinfind, which this one cannot "
                  "read.")
            .arg(name);
    case Kind::malformed:
        return tr("The file %1 is damaged (line %2, column %3).")
            .arg(name)
            .arg(problem.line)
            .arg(problem.column);
    // Kind::none means no problem, so it yields an empty string.
    case Kind::none:
        break;
    }
    return {};
}

std::vector<std::shared_ptr<TWSearchController>> TWResultsLauncher::liveSearches() const {
    std::vector<std::shared_ptr<TWSearchController>> live;
    for (const auto& search : searches_)
        if (auto controller = search.lock())
            live.push_back(std::move(controller));
    return live;
}

// Flags each running controller as finished, then pumps events until none runs or `milliseconds`
// pass. main() allows 3000 ms.
void TWResultsLauncher::stopRunningSearches(int milliseconds) {
    bool anyRunning = false;
    for (const auto& controller : liveSearches()) {
        if (controller->isRunning()) {
            controller->setFinishedSearch(true);
            anyRunning = true;
        }
    }
    if (!anyRunning)
        return;
    // A worker's last act is to post its end to this thread: let those ends run.
    QDeadlineTimer deadline(milliseconds);
    auto running = [this] {
        auto live = liveSearches();
        return std::any_of(live.begin(), live.end(),
                           [](const auto& controller) { return controller->isRunning(); });
    };
    // liveSearches() is read afresh each turn, because controllers can be released while their
    // ends run. Each processEvents turn lasts at most 50 ms, so the wait overshoots the deadline
    // by at most about that.
    while (running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
