/*
 * Tests opening saved results through the launcher. A file written by saveResultsToFile opens one
 * results window showing its one group. The window's own Open Results action goes back through the
 * launcher. A foreign or missing file raises the alert named openResultsAlert instead of opening a
 * window.
 */
#include "../setup/TWSetupTestMain.h"
#include "TWOpenResultsWindows.h"
#include "app/TWResultsLauncher.h"
#include "engine/TWSavedResults.h"
#include "platform/TWTrash.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "support/TWFixtureTree.h"

#include <QAction>
#include <QMessageBox>

#include <fstream>

namespace {

// Returns the visible message box named openResultsAlert, or null when none is shown; other
// message boxes are ignored.
QMessageBox* openAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            if (box->isVisible() && box->objectName() == QLatin1String("openResultsAlert"))
                return box;
    return nullptr;
}

} // namespace

// Saved results opened by the application: a window for a good file (and from that window's
// File › Open Results…), a message for a bad one.
class TWSavedResultsLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void goodFilesOpenInAWindowAndBadOnesSayWhy();
};

void TWSavedResultsLauncherTest::goodFilesOpenInAWindowAndBadOnesSayWhy() {
    TWFixtureTree tree;
    const std::string a = tree.file("s/a.txt", "same bytes");
    const std::string b = tree.file("s/b.txt", "same bytes");
    TWSavedResults results;
    results.startFolders = {tree.path("s")};
    results.params = {{"TWContentsMatch", ""}};
    // One group made of the two identical files, saved with the start folder and the contents
    // criterion.
    auto group = TWDuplicateGroup::groupWithNode(TWFileSystemPath::initWithAbsolutePath(a));
    group->addNode(TWFileSystemPath::initWithAbsolutePath(b));
    results.groups = {group};
    const std::string good = tree.path("good.json");
    // A return of 0 is what the test takes as a successful save.
    QCOMPARE(saveResultsToFile(good, results), 0);
    // An empty JSON array is valid JSON but not a results file, so it must be refused with a
    // reason.
    std::ofstream(tree.path("foreign.json")) << "[]";

    TWResultsLauncher launcher(TWFreedesktopTrash::standard(), TWQtMainThread::instance());
    launcher.openSavedResults(good);
    QCOMPARE(resultsWindows().size(), 1u);
    TWResultsWindowController* window = resultsWindows().front();
    QCOMPARE(window->groupsModel().rowCount(), 1);
    // The opened results count as one live search of the launcher.
    QCOMPARE(launcher.liveSearches().size(), 1u);

    // The window's own File › Open Results… goes through the launcher too.
    window->setFileChooser([&](QWidget*, TWResultsFileCommands::Kind, const QString&) {
        return QString::fromStdString(tree.path("foreign.json"));
    });
    window->findChild<QAction*>(QStringLiteral("actionOpenResults"))->trigger();
    QMessageBox* alert = openAlert();
    QVERIFY(alert);
    QCOMPARE(alert->text(), QStringLiteral("The file %1 holds no Twinfind results.")
                                .arg(QString::fromStdString(tree.path("foreign.json"))));
    alert->close();
    // The refused file opens no second window.
    QCOMPARE(resultsWindows().size(), 1u);

    // A file that does not exist gives a read error rather than the foreign-file message.
    launcher.openSavedResults(tree.path("missing.json"));
    alert = openAlert();
    QVERIFY(alert);
    QVERIFY(alert->text().contains(QStringLiteral("could not be read")));
    alert->close();
    for (TWResultsWindowController* open : resultsWindows())
        open->close();
}

TW_SETUP_TEST_MAIN(TWSavedResultsLauncherTest)
#include "TWSavedResultsLauncherTest.moc"
