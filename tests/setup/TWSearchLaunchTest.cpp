/*
 * Runs two real searches at once through TWWindowLauncher, one from each view, over a temporary
 * tree, and checks that each finds exactly its expected group. The tree holds two small files with
 * equal contents and a small file that differs. It also holds three 20000-byte files with equal
 * contents, two of which end in .bin. The standard view's size filter keeps only the small pair;
 * the advanced view's extension list keeps only the .bin pair.
 */
#include "TWSetupTestMain.h"
#include "TWSetupTestSupport.h"
#include "engine/TWSearchController.h"
#include "setup/TWAdvancedViewController.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWStandardViewController.h"
#include "support/TWFixtureTree.h"
#include "support/TWWindowLauncher.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>

#include <algorithm>
#include <memory>

namespace {

// Turns each duplicate group into one string of its files' absolute paths, each followed by |.
// Tests then search this text, so the order of files within a group does not matter.
std::vector<std::string> groupPaths(const TWSearchController& controller) {
    std::vector<std::string> paths;
    for (const TWDuplicateGroupRef& group : controller.allGroups()) {
        std::string line;
        for (const TWFileSystemPathRef& node : group->fsNodes())
            line += node->absolutePath() + "|";
        paths.push_back(line);
    }
    return paths;
}

} // namespace

class TWSearchLaunchTest : public QObject {
    Q_OBJECT
private slots:
    void searchesFromBothViewsRunSideBySideAndFinish();
};

void TWSearchLaunchTest::searchesFromBothViewsRunSideBySideAndFinish() {
    TWFixtureTree tree;
    std::string small1 = tree.file("a/notes.txt", "the same few bytes");
    std::string small2 = tree.file("b/notes copy.txt", "the same few bytes");
    // Different contents, so this file joins no group.
    tree.file("b/other.txt", "something else");
    std::string big1 = tree.fileOfSize("c/archive.bin", 20000, 'z');
    std::string big2 = tree.fileOfSize("d/archive again.bin", 20000, 'z');
    // Same size and contents as the two .bin files, but its extension keeps it out of the advanced
    // search.
    tree.fileOfSize("d/archive.dat", 20000, 'z');

    TWWindowLauncher launcher;
    TWMainWindowController window(launcher);
    window.mainWindow()->show();
    // Start paths set on the window reach both views, so both searches walk the whole tree.
    window.setStartPaths({tree.root()});

    // The standard view: identical contents, files larger than 1 KiB left out.
    window.loadStandardView();
    QWidget* standard = window.standardViewController()->view();
    control<QCheckBox>(standard, "filterSizesButton")->click();
    // Type index 1 gives TWGreaterThan, which with 1 in the first unit drops the 20000-byte files
    // from this search.
    control<QComboBox>(standard, "filterSizesTypePopUp")->setCurrentIndex(1);
    control<QLineEdit>(standard, "filterSizesSizeField")->setText(QStringLiteral("1"));
    control<QAbstractButton>(standard, "startSearchButton")->click();

    // The advanced view: identical contents of .bin files only, typed but not committed.
    window.loadAdvancedView();
    QWidget* advanced = window.advancedViewController()->view();
    control<QCheckBox>(advanced, "filterExtensionButton")->click();
    control<QAbstractButton>(advanced, "extensionPlusButton")->click();
    auto* table = control<QListView>(advanced, "extensionTable");
    // Plus opens an editor on the new row. The typed text is left uncommitted, and starting the
    // search must commit it.
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->currentIndex()));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("bin"));
    control<QAbstractButton>(advanced, "startSearchButton")->click();

    // Nothing has reached the event loop yet, so the first search has not ended when the
    // second starts.
    QCOMPARE(launcher.searches.size(), 2u);
    QVERIFY(launcher.searches[0].window->started && !launcher.searches[0].window->ended);
    QVERIFY(launcher.searches[1].window->started);
    QVERIFY(launcher.searches[0].window->isVisible() && launcher.searches[1].window->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(
        launcher.searches[0].window->ended && launcher.searches[1].window->ended, 60000);
    QCOMPARE(groupPaths(*launcher.searches[0].controller).size(), 1u);
    std::string smallGroup = groupPaths(*launcher.searches[0].controller).front();
    QVERIFY(smallGroup.find(small1) != std::string::npos);
    QVERIFY(smallGroup.find(small2) != std::string::npos);
    QCOMPARE(launcher.searches[0].controller->itemCount(), 2u);

    QCOMPARE(groupPaths(*launcher.searches[1].controller).size(), 1u);
    std::string bigGroup = groupPaths(*launcher.searches[1].controller).front();
    QVERIFY(bigGroup.find(big1) != std::string::npos);
    QVERIFY(bigGroup.find(big2) != std::string::npos);
    QCOMPARE(launcher.searches[1].controller->itemCount(), 2u);
}

TW_SETUP_TEST_MAIN(TWSearchLaunchTest)
#include "TWSearchLaunchTest.moc"
