/*
 * Tests the results launcher together with the main window: starting searches from the standard
 * view's button, waiting for them to finish, building the quit question from unsaved Select by
 * Rule choices, and stopping a running search before quitting. Each test builds a fixture tree and
 * a launcher with the freedesktop trash and the Qt main thread. At its end, each test closes every
 * results window it opened.
 */
#include "../setup/TWSetupTestMain.h"
#include "TWOpenResultsWindows.h"
#include "app/TWResultsLauncher.h"
#include "engine/TWSearchController.h"
#include "model/TWKeepRules.h"
#include "platform/TWTrash.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWStandardViewController.h"
#include "support/TWFixtureTree.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTableView>

namespace {

// True once no live search is running; an empty list also counts as all finished.
bool allFinished(const TWResultsLauncher& launcher) {
    for (const auto& search : launcher.liveSearches())
        if (search->isRunning())
            return false;
    return true;
}

} // namespace

// The application's wiring: the views' start button opens a real results window per search.
class TWResultsLauncherTest : public QObject {
    Q_OBJECT
private slots:
    // English with its plural forms, as the application shows it.
    void initTestCase() { TWApplicationSetup::installTranslations(QLocale(QLocale::English)); }
    void startButtonOpensResultsWindowsThatFinishSideBySide();
    void quittingLetsRunningSearchesEnd();
};

void TWResultsLauncherTest::startButtonOpensResultsWindowsThatFinishSideBySide() {
    TWFixtureTree tree;
    // Two identical files and one different file should make exactly one group of two.
    std::string first = tree.file("a/notes.txt", "the same few bytes");
    std::string second = tree.file("b/notes.txt", "the same few bytes");
    tree.file("b/other.txt", "something else");

    TWResultsLauncher launcher(TWFreedesktopTrash::standard(), TWQtMainThread::instance());
    TWMainWindowController main(launcher);
    main.mainWindow()->show();
    main.setStartPaths({tree.root()});
    main.loadStandardView();
    auto* start = main.standardViewController()->view()->findChild<QAbstractButton*>(
        QStringLiteral("startSearchButton"));
    QVERIFY(start && start->isEnabled());
    // Two clicks start two separate searches of the same tree, each in its own window.
    start->click();
    start->click();

    QCOMPARE(resultsWindows().size(), 2u);
    // Polls for up to 60000 ms, processing events in between, until both searches have stopped
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(allFinished(launcher), 60000);
    auto searches = launcher.liveSearches();
    QCOMPARE(searches.size(), 2u);
    for (const auto& search : searches) {
        QCOMPARE(search->groupCount(), 1u);
        QCOMPARE(search->itemCount(), 2u);
        const auto& nodes = search->allGroups().front()->fsNodes();
        std::vector<std::string> paths{nodes[0]->absolutePath(), nodes[1]->absolutePath()};
        // Sorting makes the comparison independent of the order the group keeps its nodes in.
        std::sort(paths.begin(), paths.end());
        QCOMPARE(paths, (std::vector<std::string>{first, second}));
    }
    // Drops the test's copies of the search handles before the windows are closed.
    searches.clear();

    // Finished searches lose nothing on quitting; choices of Select by Rule not saved do, and
    // the question asks once for all windows.
    QCOMPARE(launcher.quitQuestionText(), QString());
    int asked = 0;
    // The stub counts each time the question is asked and always answers no, so quitting is
    // refused.
    launcher.setQuitQuestion([&](QWidget*, const QString&) {
        ++asked;
        return false;
    });
    // With nothing unsaved, the question text is empty and mayQuit answers yes without asking.
    QVERIFY(launcher.mayQuit(nullptr));
    QCOMPARE(asked, 0);
    for (TWResultsWindowController* window : resultsWindows()) {
        window->groupsTable()->selectAll();
        // Selecting every group and applying the newest rule leaves unsaved choices in both
        // windows.
        window->selectByRules(*TWKeepRules::parse("newest").rules);
    }
    QCOMPARE(launcher.quitQuestionText(),
             QStringLiteral("The files Select by Rule chose to keep in 2 results windows were "
                            "not saved."));
    QVERIFY(!launcher.mayQuit(nullptr));
    QCOMPARE(asked, 1);
    // Refusing to quit keeps both windows open.
    QCOMPARE(resultsWindows().size(), 2u);

    // Closing a finished search's window frees its controller.
    for (TWResultsWindowController* window : resultsWindows())
        window->close();
    // Polls, since the controllers are freed only after the close events are handled.
    QTRY_VERIFY(launcher.liveSearches().empty());
}

void TWResultsLauncherTest::quittingLetsRunningSearchesEnd() {
    TWFixtureTree tree;
    // 2000 files of the same size give the sizes search plenty to compare.
    for (int i = 0; i < 2000; ++i)
        tree.file("many/f" + std::to_string(i), "x");

    TWResultsLauncher launcher(TWFreedesktopTrash::standard(), TWQtMainThread::instance());
    launcher.launchSearch({tree.root()}, {{"TWSizesMatch", ""}});
    QCOMPARE(launcher.liveSearches().size(), 1u);
    // Its end waits for this thread: it runs until then.
    QCOMPARE(launcher.quitQuestionText(),
             QStringLiteral("1 search still running will be stopped."));
    // Stopping with a limit of 30000 must leave no search running.
    launcher.stopRunningSearches(30000);
    QVERIFY(allFinished(launcher));
    for (TWResultsWindowController* window : resultsWindows())
        window->close();
}

TW_SETUP_TEST_MAIN(TWResultsLauncherTest)
#include "TWResultsLauncherTest.moc"
