/*
 * Tests the advanced view's reference-folders row and File › Open Results…. The row's add button
 * takes folders from a folder panel that each test supplies, standardizes them and drops
 * duplicates. A search started from the view carries the list under kReferenceFolders only while
 * the list is not empty. Folders given to the controller directly fill the same row, and the
 * results chooser's answer reaches the launcher only when it is not empty.
 */
#include "TWSetupTestMain.h"
#include "TWSetupTestSupport.h"
#include "engine/TWSearchSettings.h"
#include "setup/TWAdvancedViewController.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWReferenceFoldersRow.h"
#include "support/TWFixtureTree.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <memory>

// The main window's reference folders (the advanced view's row) and File › Open Results….
class TWReferenceFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void chosenFoldersGoIntoTheSearchOnce();
    void commandLineFoldersAndOpenResults();

private:
    TWRecordingLauncher launcher_;
};

void TWReferenceFoldersTest::chosenFoldersGoIntoTheSearchOnce() {
    TWFixtureTree tree;
    tree.folder("backup/photos");
    tree.folder("library");
    tree.symlink("link to library", "library");
    TWMainWindowController window(launcher_);
    window.loadAdvancedView();
    TWAdvancedViewController* view = window.advancedViewController();
    TWReferenceFoldersRow* row = view->referenceFoldersRow();
    // The row belongs to the advanced view and starts empty, with Clear disabled.
    QVERIFY(row->isVisibleTo(view->view()));
    QVERIFY(!row->clearButton()->isEnabled());
    QCOMPARE(row->foldersLabel()->text(), QStringLiteral("none"));

    // The chooser's folders, standardized; one reached through a link and one given twice
    // are listed once.
    QStringList chosen = {QString::fromStdString(tree.path("library")),
                          QString::fromStdString(tree.path("link to library")),
                          QString::fromStdString(tree.path("backup/photos/"))};
    row->setFolderPanel([&](QWidget*) { return std::optional<QStringList>(chosen); });
    row->addButton()->click();
    const std::vector<std::string> expected = {tree.path("library"), tree.path("backup/photos")};
    // The library folder and the link to it give one entry, and the trailing slash of
    // backup/photos/ is gone.
    QCOMPARE(row->folders(), expected);
    QVERIFY(row->clearButton()->isEnabled());
    row->setFolderPanel([](QWidget*) { return std::optional<QStringList>(); }); // cancelled
    row->addButton()->click();
    // A panel that returns nothing leaves the list as it was.
    QCOMPARE(row->folders(), expected);

    view->setStartPaths({tree.root()});
    view->startNewSearch();
    QCOMPARE(launcher_.launches.size(), 1u);
    // The search dictionary holds the folders as a list, in the row's order.
    QCOMPARE(describeValue(launcher_.launches.back().params.at(TWParamKey::kReferenceFolders)),
             describeValue(TWParamValue::List(expected.begin(), expected.end())));

    row->clearButton()->click();
    QVERIFY(row->folders().empty());
    view->startNewSearch();
    // After Clear the key is left out rather than sent with an empty list.
    QVERIFY(!launcher_.launches.back().params.contains(TWParamKey::kReferenceFolders));
}

void TWReferenceFoldersTest::commandLineFoldersAndOpenResults() {
    TWFixtureTree tree;
    tree.folder("library");
    TWMainWindowController window(launcher_);
    window.setReferenceFolders({tree.path("library")});
    QCOMPARE(window.advancedViewController()->referenceFoldersRow()->folders(),
             std::vector<std::string>{tree.path("library")});

    auto* open = window.mainWindow()->findChild<QAction*>(QStringLiteral("openResultsMenuItem"));
    QVERIFY(open);
    // Open Results uses the platform's standard Open shortcut.
    QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
    QString answer;
    // An empty answer counts as cancelled, so nothing reaches the launcher until a path is given.
    window.setResultsFileChooser([&](QWidget*) { return answer; });
    open->trigger(); // cancelled
    QVERIFY(launcher_.openedResults.empty());
    answer = QString::fromStdString(tree.path("r.json"));
    open->trigger();
    QCOMPARE(launcher_.openedResults, std::vector<std::string>{tree.path("r.json")});
}

TW_SETUP_TEST_MAIN(TWReferenceFoldersTest)
#include "TWReferenceFoldersTest.moc"
