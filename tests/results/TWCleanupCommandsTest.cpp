// Replace with Hard Links and Move to Folder in the results window: the selected copies become
// names of a copy that stays, or move into a chosen folder, through the same checks as every
// clean-up; nothing is touched when a command is refused.
#include "TWResultsTestSupport.h"
#include "engine/TWSearchSettings.h"
#include "model/TWSizeText.h"
#include "results/TWFilesTableModel.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <map>
#include <memory>
#include <set>

namespace {

// Converts through QString::fromStdString, which reads the bytes as UTF-8, so that paths and size
// text can be compared with the window's QString output.
QString qs(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

} // namespace

// Two groups of identical files: x.bin three times (3000 bytes), y.bin twice (2000 bytes).
class TWCleanupCommandsTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init() before every slot, so each slot starts from the same five fixture files
    // and none sees what an earlier slot linked or moved.
    std::unique_ptr<TWFixtureTree> tree_;
    // The trash folder inside the fixture tree is passed by reference to every window, so it must
    // stay alive as long as window_ does; init() recreates it right after the tree.
    std::unique_ptr<TWFolderTrash> trash_;
    // Owned through a plain pointer: cleanup() deletes it after each slot, and
    // refusalsTouchNothing deletes it itself after each case because it opens one window per case.
    TWResultsWindowController* window_ = nullptr;

    std::string at(const char* relative) const { return tree_->path(relative); }

    // Searches the fixture root with the given params and waits up to 20 s for searchEnded.
    // Selecting every group lists all their members in the files table: 3 x.bin plus 2 y.bin give
    // the 5 rows checked here.
    void openWindow(const TWSearchParams& params) {
        window_ = new TWResultsWindowController({tree_->root()}, params, *trash_,
                                                TWQtMainThread::instance());
        window_->resize(900, 600);
        window_->show();
        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        QVERIFY(ended.wait(20000));
        window_->groupsTable()->selectAll();
        QCOMPARE(window_->filesModel().rowCount(), 5);
    }
    // Rows are found by comparing absolute paths, so they come in table order, not argument order,
    // and the size check fails when a path is not shown. Clicking the first found row gives the
    // files table focus and a current row, as a user's click would; selectRows then sets the exact
    // set.
    void selectFiles(std::initializer_list<const char*> relatives) {
        std::vector<int> rows;
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            for (const char* relative : relatives)
                if (window_->filesModel().nodeAtRow(row)->absolutePath() == at(relative))
                    rows.push_back(row);
        QCOMPARE(rows.size(), relatives.size());
        window_->filesTable()->setFocus();
        QTest::mouseClick(
            window_->filesTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
            window_->filesTable()->visualRect(window_->filesModel().index(rows[0], 1)).center());
        window_->fileCommands().selectRows(rows);
    }
    // The folder chooser is replaced by a lambda returning the given folder, so no dialog opens.
    // The spy is made before the trigger because the command may finish while trigger() runs; it
    // is waited on only if nothing has arrived yet.
    void runMoveCommand(const std::string& folder) {
        window_->setFolderChooser([folder](QWidget*) { return qs(folder); });
        QSignalSpy finished(window_, &TWResultsWindowController::moveCommandFinished);
        QAction* command = window_->findChild<QAction*>(QStringLiteral("actionMoveToFolder"));
        window_->validateMenuItems();
        QVERIFY(command->isEnabled());
        command->trigger();
        if (finished.isEmpty())
            QVERIFY(finished.wait(10000));
    }
    // Runs the command; `answer` clicks the question's Replace (or Cancel) when one opens.
    void runLinkCommand(bool answer = true) {
        // Made before the trigger, since a refused command can finish inside trigger() itself;
        // then finished is not empty and the wait below is skipped.
        QSignalSpy finished(window_, &TWResultsWindowController::linkCommandFinished);
        QAction* command =
            window_->findChild<QAction*>(QStringLiteral("actionReplaceWithHardLinks"));
        window_->validateMenuItems(); // as opening the menu does
        QVERIFY(command->isEnabled());
        command->trigger();
        // Only a box named linkQuestion is answered here; any other box, such as an alert, is left
        // open for the caller to inspect.
        if (QMessageBox* question = openMessageBox(window_);
            question && question->objectName() == QLatin1String("linkQuestion"))
            (answer ? question->button(QMessageBox::Yes) : question->button(QMessageBox::Cancel))
                ->click();
        if (finished.isEmpty())
            QVERIFY(finished.wait(10000));
    }

private slots:
    // Runs before each slot: three files of 3000 'x' bytes and two of 2000 'y' bytes, so a
    // contents search finds exactly two groups.
    void init() {
        tree_ = std::make_unique<TWFixtureTree>();
        for (const char* path : {"a/x.bin", "b/x.bin", "c/x.bin"})
            tree_->fileOfSize(path, 3000, 'x');
        for (const char* path : {"a/y.bin", "b/y.bin"})
            tree_->fileOfSize(path, 2000, 'y');
        trash_ = std::make_unique<TWFolderTrash>(tree_->path("trash-files"));
    }
    // Runs after each slot, so each slot gets a fresh window from openWindow.
    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    void selectedCopiesBecomeLinksToTheCopyThatStays() {
        openWindow({{TWParamKey::kContentsMatch, ""}});
        selectFiles({"b/x.bin", "c/x.bin", "b/y.bin"});
        runLinkCommand();
        QVERIFY(!openMessageBox(window_));
        // Each selected copy now shares the inode of the one copy left unselected in its group,
        // which is the copy that stays.
        QCOMPARE(inodeOf(at("b/x.bin")), inodeOf(at("a/x.bin")));
        QCOMPARE(inodeOf(at("c/x.bin")), inodeOf(at("a/x.bin")));
        QCOMPARE(inodeOf(at("b/y.bin")), inodeOf(at("a/y.bin")));
        // The freed size is 3000 + 3000 + 2000 = 8000 bytes, formatted with stringForFileSize just
        // as the window formats it.
        QCOMPARE(window_->statusText(),
                 QStringLiteral("Replaced 3 files with hard links. That frees %1.")
                     .arg(qs(stringForFileSize(8000))));
        // Files that were linked drop out of the selection.
        QVERIFY(window_->fileCommands().selectedRows().empty());
    }

    // A selected file rewritten between its last check and the act is left as it was, and
    // the sheet says why; the other file is linked.
    void aFileChangedJustBeforeTheActIsLeftAsItWas() {
        openWindow({{TWParamKey::kContentsMatch, ""}});
        selectFiles({"b/x.bin", "b/y.bin"});
        const std::string changed = at("b/x.bin");
        TWCleanupRun::Hooks hooks;
        // beforeAct runs just before a member is acted on; appending to b/x.bin there changes it
        // after its last check, so the run has to notice the change at the act itself.
        hooks.beforeAct = [changed](const TWCleanupMember& member) {
            if (member.path == changed)
                std::ofstream(changed, std::ios::app) << "more";
        };
        window_->setCleanupHooks(hooks);
        const std::uint64_t before = inodeOf(changed);
        runLinkCommand();
        QMessageBox* sheet = openMessageBox(window_);
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QStringLiteral("linkAlert"));
        QCOMPARE(informativeLines(sheet),
                 QStringList{qs(changed) +
                             QStringLiteral(": It is gone or has changed since the search.")});
        // The same inode and the appended bytes show the file was left alone after the append,
        // while b/y.bin was still linked.
        QCOMPARE(inodeOf(changed), before);
        QCOMPARE(readFile(changed), std::string(3000, 'x') + "more");
        QCOMPARE(inodeOf(at("b/y.bin")), inodeOf(at("a/y.bin")));
        sheet->button(QMessageBox::Ok)->click();
    }

    // Every copy of a group may move (a move loses none); a taken name is numbered, and the
    // rows follow the files to their new folder.
    void selectedFilesMoveIntoTheChosenFolder() {
        openWindow({{TWParamKey::kContentsMatch, ""}});
        // dest already holds an x.bin with other content, so the moved x.bin must take a numbered
        // name.
        const std::string destination = tree_->folder("dest");
        tree_->file("dest/x.bin", "already here");
        selectFiles({"b/x.bin", "a/y.bin", "b/y.bin"});
        runMoveCommand(destination);
        QVERIFY(!openMessageBox(window_));
        QCOMPARE(window_->statusText(), QStringLiteral("Moved 3 files to “dest”."));
        QCOMPARE(readFile(at("dest/x.bin")), std::string("already here"));
        QCOMPARE(readFile(at("dest/x (2).bin")), std::string(3000, 'x'));
        std::set<std::string> arrived;
        // Both y.bin copies land in dest, and the test does not rely on which of them gets the
        // "(2)" name; a one-element set means both files hold the same 2000 'y' bytes.
        for (const char* name : {"dest/y.bin", "dest/y (2).bin"})
            arrived.insert(readFile(at(name)));
        QCOMPARE(arrived, std::set<std::string>{std::string(2000, 'y')});
        for (const char* gone : {"b/x.bin", "a/y.bin", "b/y.bin"})
            QVERIFY(!QFile::exists(qs(at(gone))));
        std::set<std::string> shown;
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            shown.insert(window_->filesModel().nodeAtRow(row)->absolutePath());
        // The moved row now shows its new path, and a/x.bin, which was not selected, is still
        // listed.
        QVERIFY(shown.contains(at("dest/x (2).bin")));
        QVERIFY(shown.contains(at("a/x.bin")));
        QVERIFY(window_->fileCommands().selectedRows().empty());
    }

    void aFileChangedJustBeforeTheMoveStaysWhereItWas() {
        openWindow({{TWParamKey::kContentsMatch, ""}});
        const std::string destination = tree_->folder("dest");
        selectFiles({"b/x.bin", "b/y.bin"});
        const std::string changed = at("b/y.bin");
        TWCleanupRun::Hooks hooks;
        hooks.beforeAct = [changed](const TWCleanupMember& member) {
            if (member.path == changed)
                std::ofstream(changed, std::ios::app) << "more";
        };
        window_->setCleanupHooks(hooks);
        runMoveCommand(destination);
        QMessageBox* sheet = openMessageBox(window_);
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QStringLiteral("moveAlert"));
        // b/x.bin moved and the changed b/y.bin did not, so the sheet counts one of each.
        QCOMPARE(sheet->text(), QStringLiteral("Moved 1 file to “dest”; 1 not moved."));
        QCOMPARE(informativeLines(sheet),
                 QStringList{qs(changed) +
                             QStringLiteral(": It is gone or has changed since the search.")});
        QCOMPARE(readFile(changed), std::string(2000, 'y') + "more");
        QVERIFY(!QFile::exists(qs(at("dest/y.bin"))));
        QCOMPARE(readFile(at("dest/x.bin")), std::string(3000, 'x'));
        // Only the file that was not moved stays selected.
        QCOMPARE(window_->fileCommands().selectedRows().size(), std::size_t(1));
        sheet->button(QMessageBox::Ok)->click();
    }

    // Refused before anything is touched, each with its own alert.
    void refusalsTouchNothing() {
        struct Case {
            const char* name;
            TWSearchParams params;
            std::initializer_list<const char*> selected;
            const char* alert;
        };
        // The first case has no contents check behind its groups; the second selects both copies
        // of y.bin, which would leave no copy to keep.
        const Case cases[] = {
            {"names and sizes are no proof of identical bytes",
             {{TWParamKey::kNamesMatch, TWParamKey::kExact}, {TWParamKey::kSizesMatch, 1}},
             {"b/x.bin"},
             "linkNeedsContentsAlert"},
            {"every copy of a group selected",
             {{TWParamKey::kContentsMatch, ""}},
             {"a/y.bin", "b/y.bin"},
             "linkEveryCopyAlert"},
        };
        for (const Case& c : cases) {
            qInfo("%s", c.name);
            // Inodes are taken before the window opens and compared after the alert closes, so any
            // link made in between shows up as a change.
            std::map<std::string, std::uint64_t> inodes;
            for (const char* file : {"a/x.bin", "b/x.bin", "c/x.bin", "a/y.bin", "b/y.bin"})
                inodes[file] = inodeOf(at(file));
            openWindow(c.params);
            selectFiles(c.selected);
            runLinkCommand();
            QMessageBox* alert = openMessageBox(window_);
            QVERIFY(alert);
            QCOMPARE(alert->objectName(), QLatin1String(c.alert));
            alert->close();
            for (const auto& [file, inode] : inodes)
                QCOMPARE(inodeOf(at(file.c_str())), inode);
            // Each case opens its own window, so the current one is deleted before the next case
            // starts.
            delete window_;
            window_ = nullptr;
        }
    }
};

// Runs every private slot of the test object through runResultsTest from the test support header.
int main(int argc, char** argv) {
    TWCleanupCommandsTest test;
    return runResultsTest(test, argc, argv);
}

#include "TWCleanupCommandsTest.moc"
