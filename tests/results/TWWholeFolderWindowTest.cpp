/*
 * Runs a real search over a fixture tree and checks how the results window handles a whole-folder
 * group. The tree holds two identical folders, A and B, and a folder C with a file of its own. The
 * tests check how the folders are shown and sized, that a folder moves to the trash whole, and
 * that the move is refused when either copy changed or the folder holds a reference folder. init
 * and cleanup rebuild the tree, the trash and the window around every test function, so
 * trash_->moves starts from zero each time. openWindow searches and selects the single group, and
 * moveB selects B by mouse as a user would before moving it.
 */
#include "TWResultsTestSupport.h"
#include "engine/TWSearchController.h"
#include "model/TWSizeText.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <sys/stat.h>

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// Whole-folder groups in the results window: shown like file groups, and moved to the Trash
// whole, with the checks files get.

namespace {

// lstat does not follow a symbolic link, so a link left at the path still counts as existing.
bool existsAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

QString qs(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// One folder's contents: the 3000-byte picture, the 40000-byte large file and the 12 bytes of
// "twelve bytes", 43012 in all.
constexpr std::uint64_t kFolderSize = 3000 + 40000 + 12;

} // namespace

// Two identical folders A and B (a picture, a subfolder with a large file and a note) and a
// file of its own in C.
class TWWholeFolderWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TWFixtureTree> tree_;
    std::unique_ptr<TWFolderTrash> trash_;
    TWResultsWindowController* window_ = nullptr;

    void openWindow(const std::vector<std::string>& references = {}) {
        TWSearchParams params;
        params[TWParamKey::kContentsMatch] = "";
        params[TWParamKey::kWholeFoldersMatch] = "";
        // Reference folders are set only when some are given, so the plain openWindow() call
        // searches with none.
        if (!references.empty())
            params[TWParamKey::kReferenceFolders] =
                TWParamValue::List(references.begin(), references.end());
        // window_ is a raw pointer owned by the test and deleted in cleanup, before the trash and
        // the tree it refers to.
        window_ = new TWResultsWindowController({tree_->root()}, params, *trash_,
                                                TWQtMainThread::instance());
        window_->resize(1000, 700);
        window_->show();
        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        // Waits up to 20 seconds for the search. Exactly one group is expected, and selecting it
        // fills the files table with the two folders.
        QVERIFY(ended.wait(20000));
        QCOMPARE(window_->groupsModel().rowCount(), 1);
        window_->groupsTable()->selectAll();
        QCOMPARE(window_->filesModel().rowCount(), 2);
    }
    int rowOf(const std::string& path) const {
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            if (window_->filesModel().nodeAtRow(row)->absolutePath() == path)
                return row;
        // Returns -1 when no row of the files table shows that path.
        return -1;
    }
    QString textAt(int row, int column) const {
        return window_->filesModel().index(row, column).data().toString();
    }
    // Moves folder B, and tells whether it went.
    bool moveB() {
        // Clicks column 1 of B's row to select it the way a user would.
        QRect cell = window_->filesTable()->visualRect(
            window_->filesModel().index(rowOf(tree_->path("B")), 1));
        QTest::mouseClick(window_->filesTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cell.center());
        // Anything other than B's row alone being selected means the click did not select B, so
        // nothing is moved.
        if (window_->fileCommands().selectedRows() != std::vector<int>{rowOf(tree_->path("B"))})
            return false;
        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        window_->moveFilesToTrash();
        // The command may already have finished, or it may have stopped at an alert; only when
        // neither has happened does it wait up to 10 seconds.
        if (finished.isEmpty() && !openMessageBox(window_))
            finished.wait(10000);
        // Success is judged by B having gone from disk, not by the signal.
        return !existsAt(tree_->path("B"));
    }

private slots:
    void init() {
        tree_ = std::make_unique<TWFixtureTree>();
        for (const char* side : {"A", "B"}) {
            const std::string at = side;
            // Each file is filled with one repeated byte ('p' or 'l'), so A and B hold identical
            // contents.
            tree_->fileOfSize(at + "/picture.jpg", 3000, 'p');
            tree_->fileOfSize(at + "/sub/large.bin", 40000, 'l');
            tree_->file(at + "/sub/note.txt", "twelve bytes");
        }
        tree_->file("C/own.txt", "only here");
        // The trash is a folder inside the fixture tree, so trashed items can be checked by path
        // and the tree's removal clears them.
        trash_ = std::make_unique<TWFolderTrash>(tree_->path("trash-files"));
    }
    void cleanup() {
        delete window_;
        window_ = nullptr;
        trash_.reset();
        tree_.reset();
    }

    void folderGroupsShowAsFoldersWithTheirTotalSize() {
        openWindow();
        for (const char* side : {"A", "B"}) {
            const int row = rowOf(tree_->path(side));
            QVERIFY2(row >= 0, side);
            QCOMPARE(textAt(row, TWFilesTableModel::kindColumn), QStringLiteral("Folder"));
            QCOMPARE(textAt(row, TWFilesTableModel::sizeStringColumn),
                     qs(stringForFileSize(kFolderSize)));
        }
        // The group selected: keeping one folder would free the other's size.
        QVERIFY(window_->statusText().endsWith(
            QStringLiteral("would free %1.").arg(qs(stringForFileSize(kFolderSize)))));
        // With the selection cleared, the status text counts both folders: 2 × 43012 bytes.
        window_->groupsTable()->clearSelection();
        QVERIFY(window_->statusText().contains(qs(stringForFileSize(2 * kFolderSize))));
    }

    void aFolderGoesToTheTrashWhole() {
        openWindow();
        // One move takes B with all it holds to trash-files/B, while A's copy stays in place.
        QVERIFY(moveB());
        QVERIFY(!openMessageBox(window_));
        QCOMPARE(trash_->moves, 1);
        QVERIFY(existsAt(tree_->path("trash-files/B/sub/large.bin")));
        QVERIFY(existsAt(tree_->path("A/sub/large.bin")));
    }

    // Anything inside the folder that goes, changed since the search, keeps it where it is.
    void aFolderWithAChangeInsideIsNotMoved_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a file written into") << QStringLiteral("write");
        QTest::newRow("a file added") << QStringLiteral("add");
    }
    void aFolderWithAChangeInsideIsNotMoved() {
        QFETCH(QString, change);
        openWindow();
        // Both changes are made inside B/sub, below B's top level, so the check has to look
        // through the whole folder.
        if (change == QLatin1String("write"))
            QVERIFY(editInPlaceKeepingTime(tree_->path("B/sub/large.bin")));
        else
            tree_->file("B/sub/new.txt", "new");
        QVERIFY(!moveB());
        // The alert can open after moveB returns, so it is awaited with QTRY_VERIFY.
        QTRY_VERIFY(openMessageBox(window_));
        QMessageBox* sheet = openMessageBox(window_);
        QCOMPARE(sheet->objectName(), QStringLiteral("trashAlert"));
        QCOMPARE(sheet->text(), QStringLiteral("Moved 0 files to the Trash; 1 not moved."));
        QCOMPARE(informativeLines(sheet),
                 QStringList{qs(tree_->path("B")) +
                             QStringLiteral(": It is gone or has changed since the search.")});
        sheet->button(QMessageBox::Ok)->click();
        QCOMPARE(trash_->moves, 0);
    }

    // A whole folder that holds a reference folder would take it along: it counts as one.
    void aFolderHoldingAReferenceFolderIsNeverMoved() {
        // B/sub is the reference folder, so B, which holds it, is marked as a reference, while A
        // is not.
        openWindow({tree_->path("B/sub")});
        QVERIFY(window_->filesModel().nodeAtRow(rowOf(tree_->path("B")))->isReference());
        QVERIFY(!window_->filesModel().nodeAtRow(rowOf(tree_->path("A")))->isReference());
        QVERIFY(!moveB());
        QTRY_VERIFY(openMessageBox(window_));
        QVERIFY(openMessageBox(window_)->text().contains(QStringLiteral("in reference folders")));
        openMessageBox(window_)->close();
        QCOMPARE(trash_->moves, 0);
        QVERIFY(existsAt(tree_->path("B/sub/large.bin")));
    }

    // A results file keeps files only: saving whole folders is refused, and nothing is written.
    void resultsWithWholeFoldersAreNotSaved() {
        openWindow();
        const std::string file = tree_->path("saved.json");
        // The chooser is replaced so no dialog opens; every call returns the saved.json path,
        // converted with Qt's file-name decoding.
        window_->setFileChooser([&](QWidget*, TWResultsFileCommands::Kind, const QString&) {
            return QFile::decodeName(QByteArray::fromStdString(file));
        });
        window_->findChild<QAction*>(QStringLiteral("actionSaveResults"))->trigger();
        QTRY_VERIFY(openMessageBox(window_));
        QCOMPARE(openMessageBox(window_)->objectName(), QStringLiteral("saveWholeFoldersAlert"));
        openMessageBox(window_)->close();
        // The refusal writes nothing: no file exists at the chosen path.
        QVERIFY(!existsAt(file));
    }

    // The folder kept must still hold what the search saw, byte for byte.
    void theKeptFolderIsCheckedBeforeMoving() {
        openWindow();
        // This time the change is in A, the copy that would stay, and it alone is enough to refuse
        // moving B.
        QVERIFY(editInPlaceKeepingTime(tree_->path("A/sub/large.bin")));
        QVERIFY(!moveB());
        QTRY_VERIFY(openMessageBox(window_));
        QMessageBox* sheet = openMessageBox(window_);
        QCOMPARE(
            informativeLines(sheet),
            QStringList{qs(tree_->path("B")) +
                        QStringLiteral(": No copy that stays is still as the search saw it.")});
        sheet->button(QMessageBox::Ok)->click();
        QCOMPARE(trash_->moves, 0);
        QVERIFY(existsAt(tree_->path("B/sub/large.bin")));
    }
};

int main(int argc, char** argv) {
    TWWholeFolderWindowTest test;
    return runResultsTest(test, argc, argv);
}

#include "TWWholeFolderWindowTest.moc"
