/*
 * Drives the duplicate-results window end to end against a small fixture tree. Each test builds
 * the tree in init, opens a TWResultsWindowController on it (usually after a real search has
 * ended), acts through clicks, keys, menu commands and direct controller calls, then checks the
 * tables, status line, sheets and disk. Trash commands go either to the freedesktop trash inside
 * the temporary XDG_DATA_HOME or to a TWFolderTrash, whose refused set and moves count let a test
 * force a refusal and count moves. Reveal and open requests go to recording services, so nothing
 * leaves the process. cleanup deletes the window before the trash and tree it was given. Tests
 * that change stored sort settings remove or reset them before they end.
 */
#include "TWResultsTestSupport.h"
#include "engine/TWSearchController.h"
#include "engine/TWSearchSettings.h"
#include "model/TWSizeText.h"
#include "results/TWFileOpener.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWPathViewModel.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "results/TWRevealService.h"
#include "results/TWRowSelectionModel.h"
#include "setup/TWMainWindowController.h"
#include "support/TWFixtureTree.h"
#include "support/TWRecordingFileOpener.h"
#include "support/TWRecordingLauncher.h"
#include "support/TWRecordingRevealService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <semaphore>
#include <set>

namespace {

// lstat, not stat: a symbolic link counts as present even when its target is gone, and a path that
// is itself a link is not followed. Any failure, not only a missing entry, reads as absent.
bool existsAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Turns a byte path into the QString that the window's texts are compared against, reading the
// bytes as UTF-8.
QString qs(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// Writes one byte of the file anew, in place, and puts its modification time back: its bytes
// and its change time differ from what the search saw, its size and modification time not.
void changeInPlace(const std::string& path) {
    // The times are read before the write so they can be put back afterwards. Only access and
    // modification times can be restored; the change time moves on regardless.
    struct stat before {};
    QVERIFY(::stat(path.c_str(), &before) == 0);
    // O_WRONLY without O_TRUNC or O_APPEND, so the file keeps its length and only the byte written
    // changes.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // pwrite at offset 0 rewrites the first byte with '#' without moving the size. A short or
    // failed write fails the test.
    QCOMPARE(::pwrite(fd, "#", 1, 0), ssize_t(1));
    // futimens takes the access time and then the modification time, in that order. Restoring both
    // leaves the file's stat as the search recorded it, apart from the change time.
    timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::futimens(fd, times) == 0);
    ::close(fd);
}

// The original paths that the freedesktop trash in XDG_DATA_HOME holds, from its info files.
std::set<std::string> trashedOriginals() {
    // Collects the Path= entries of every info file, so a test can compare what went to the Trash
    // with where it came from.
    std::set<std::string> paths;
    // Reads XDG_DATA_HOME at each call, so a test that points it at another folder, as the
    // workflow test does, reads that folder's trash.
    QString info = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/info");
    // QDir::Hidden is included so that info files whose names start with a dot, such as those of
    // '._' companions, are listed too.
    QDirIterator entries(info, {QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        QFile file(entries.next());
        // An info file that cannot be opened is skipped rather than failing the test.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each Path= line holds the original location percent-encoded. mid(5) drops the five
        // characters of 'Path=' before decoding, so 'Path=/x/a%20b' gives '/x/a b'.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Path="))
                paths.insert(QByteArray::fromPercentEncoding(line.mid(5)).toStdString());
    }
    // A set, so a path listed twice counts once, and tests compare the result with a std::set
    // directly.
    return paths;
}

} // namespace

// Six groups by name and size, with modification times that make each group's newest copy
// known, and one file without a twin:
//   big.bin   2 x 5000  newest b/     photo.jpg 3 x 1000  newest b/
//   notes.txt 2 x 600   newest c/     song.mp3  2 x 500   newest c/
//   tiny.dat  3 x 100   newest a/     one.txt   2 x 10    newest b/
class TWResultsWindowTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and destroyed in cleanup, so every test starts from the same fifteen files,
    // plus any the test adds.
    std::unique_ptr<TWFixtureTree> tree_;
    // A trash that moves files into the tree's trash-files folder. Tests pass it to openWindow in
    // place of the freedesktop trash and read its refused set and moves count.
    std::unique_ptr<TWFolderTrash> folderTrash_;
    // Owned by the test: it is deleted in cleanup, or by a test before that test opens another
    // window.
    TWResultsWindowController* window_ = nullptr;
    // Installed by makeWindow in place of the real reveal service; revealed lists each path that
    // was asked to be shown.
    TWRecordingRevealService* reveal_ = nullptr;
    TWRecordingFileOpener* opener_ = nullptr;

    // Modification times are offsets from 1700000000 seconds, so each group's newest copy is the
    // one with the largest offset (b/photo.jpg at 9000 against 1500 and 3000). c/lonely.txt has no
    // same-named twin and never forms a group.
    void makeTree() {
        tree_ = std::make_unique<TWFixtureTree>();
        struct Member {
            const char* path;
            int size;
            std::int64_t modified;
        } members[] = {
            {"a/big.bin", 5000, 1000},   {"b/big.bin", 5000, 2000},   {"a/photo.jpg", 1000, 1500},
            {"b/photo.jpg", 1000, 9000}, {"c/photo.jpg", 1000, 3000}, {"a/notes.txt", 600, 1000},
            {"c/notes.txt", 600, 4000},  {"b/song.mp3", 500, 1000},   {"c/song.mp3", 500, 5000},
            {"a/tiny.dat", 100, 8000},   {"b/tiny.dat", 100, 2000},   {"c/tiny.dat", 100, 3000},
            {"a/one.txt", 10, 1000},     {"b/one.txt", 10, 7000},     {"c/lonely.txt", 77, 1000},
        };
        for (const Member& member : members) {
            tree_->fileOfSize(member.path, static_cast<std::uint64_t>(member.size));
            tree_->setModified(member.path, 1700000000 + member.modified);
        }
    }

    // A window on the tree whose search has ended; `trash` defaults to the freedesktop trash
    // (inside the temporary XDG_DATA_HOME).
    void openWindow(TWTrash* trash = nullptr) {
        // The spy exists before startSearch is called, so a searchEnded emitted at any point after
        // the call is caught. Twenty seconds bound the wait.
        makeWindow({tree_->root()}, trash);
        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        QVERIFY(ended.wait(20000));
    }
    // The window, not yet searching.
    void makeWindow(const std::vector<std::string>& startPaths, TWTrash* trash = nullptr) {
        // Names must match exactly and sizes must match, so a group is made of files with the same
        // name and size, as the fixture is laid out.
        TWSearchParams params;
        params[TWParamKey::kNamesMatch] = TWParamKey::kExact;
        params[TWParamKey::kSizesMatch] = 1;
        // With no trash given, the freedesktop trash from standard() is used.
        window_ = new TWResultsWindowController(startPaths, params,
                                                trash ? *trash : TWFreedesktopTrash::standard(),
                                                TWQtMainThread::instance());
        // The recording reveal service and file opener replace the real ones before the window is
        // shown, so no test opens a file manager or an application.
        reveal_ = new TWRecordingRevealService(window_);
        window_->setRevealService(reveal_);
        opener_ = new TWRecordingFileOpener(window_);
        window_->setFileOpener(opener_);
        // A fixed size gives the row clicks and the path-view tests a known geometry.
        window_->resize(1000, 760);
        window_->show();
    }

    QTableView* groups() const { return window_->groupsTable(); }
    QTableView* files() const { return window_->filesTable(); }
    // Looks an action up by object name; a name the window does not have gives nullptr.
    QAction* item(const char* name) const { return window_->findChild<QAction*>(name); }

    // Clears the selection first, so the rows given become the whole selection, and an empty list
    // leaves no group selected. Rows are positions in the groups table's current order.
    void selectGroupRows(std::initializer_list<int> rows) {
        auto* selection = groups()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(window_->groupsModel().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void selectAllGroups() { groups()->selectAll(); }
    // A real mouse click on a cell in column 1 of the row. Tests click a row first so the files
    // table is the current one, then set the selection they need with selectFileRows.
    void clickFileRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QRect cell = files()->visualRect(window_->filesModel().index(row, 1));
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    void selectFileRows(const std::vector<int>& rows) { window_->fileCommands().selectRows(rows); }
    // Reads the node's absolute path. After a move to the Trash this is the file's place inside
    // the Trash, which the trash test checks.
    std::string pathAtRow(int row) const {
        return window_->filesModel().nodeAtRow(row)->absolutePath();
    }
    QString textAt(int row, int column) const {
        return window_->filesModel().index(row, column).data().toString();
    }
    // A row with no foreground colour set gives an invalid QVariant; red and gray rows carry a
    // QColor.
    QVariant colourAt(int row) const {
        return window_->filesModel().index(row, 0).data(Qt::ForegroundRole);
    }
    // rowOfPath gives -1 for a path that no row shows, so callers pass only paths that are shown.
    const TWFileSystemPath* nodeOfPath(const std::string& path) const {
        return window_->filesModel().nodeAtRow(rowOfPath(path));
    }
    // Linear scan of the files model. It returns -1 when no row shows the path, which the Remove
    // from Results test relies on.
    int rowOfPath(const std::string& path) const {
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            if (pathAtRow(row) == path)
                return row;
        return -1;
    }
    // The sheet a trash command ends with, when it is open.
    QMessageBox* trashSheet() const {
        // Any other window-modal box, such as the many-files question, is not a trash sheet, so
        // this gives nullptr for it.
        QMessageBox* sheet = openMessageBox(window_);
        return sheet && sheet->objectName() == QLatin1String("trashAlert") ? sheet : nullptr;
    }
    void runTrashCommand() {
        // The signal may already have fired inside moveFilesToTrash, for instance when the run
        // ends with no question. Waiting only while the spy is still empty keeps wait() from
        // timing out while it expects a second emission.
        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        window_->moveFilesToTrash();
        if (finished.isEmpty())
            QVERIFY(finished.wait(5000));
    }

private slots:
    // The folder trash moves files into trash-files inside the tree that init has just built.
    void init() {
        makeTree();
        folderTrash_ = std::make_unique<TWFolderTrash>(tree_->path("trash-files"));
    }
    // Deletes the window first, then the trash it was handed and the tree whose files it shows.
    void cleanup() {
        delete window_;
        window_ = nullptr;
        folderTrash_.reset();
        tree_.reset();
    }

    void searchShowsTheGroupsLargestFirst() {
        openWindow();
        // Each group shows its count and total bytes, largest total first. big.bin is 2 x 5000 =
        // 10000 bytes, shown as 9.77kb (10000 / 1024); photo.jpg 3000 gives 2.93kb; notes.txt 1200
        // gives 1.17kb. Totals of 1000 bytes and less stay in bytes.
        const QStringList expected = {
            QStringLiteral("2 like 'big.bin' (9.77kb)"),
            QStringLiteral("3 like 'photo.jpg' (2.93kb)"),
            QStringLiteral("2 like 'notes.txt' (1.17kb)"),
            QStringLiteral("2 like 'song.mp3' (1000 bytes)"),
            QStringLiteral("3 like 'tiny.dat' (300 bytes)"),
            QStringLiteral("2 like 'one.txt' (20 bytes)"),
        };
        QStringList shown;
        for (int row = 0; row < window_->groupsModel().rowCount(); ++row)
            shown << window_->groupsModel().index(row, 0).data().toString();
        QCOMPARE(shown, expected);
        // 14 files in 6 groups, counting 2+3+2+2+3+2. 15520 = 10000+3000+1200+1000+300+20;
        // c/lonely.txt's 77 bytes are left out because it has no twin. The title after it names
        // the root's last component, the text after its last '/'.
        QCOMPARE(window_->statusText(), QStringLiteral("Found 14 files in 6 matching groups (%1).")
                                            .arg(qs(stringForFileSize(15520))));
        // Once the search has ended, the title no longer says it searches.
        QCOMPARE(window_->windowTitle(),
                 QStringLiteral("Duplicates in %1")
                     .arg(qs(tree_->root().substr(tree_->root().rfind('/') + 1))));
        // After a search the created column starts hidden and the parent-path column shown.
        QVERIFY(window_->filesTable()->horizontalHeader()->isSectionHidden(
            TWFilesTableModel::createdColumn));
        QVERIFY(!window_->filesTable()->horizontalHeader()->isSectionHidden(
            TWFilesTableModel::parentPathColumn));
        // The progress bar is hidden once the search has ended, and a root that exists gives no
        // start-path problem text.
        QVERIFY(!window_->progressBar()->isVisible());
        QCOMPARE(window_->startPathProblemsText(), QString());
    }

    void filesOfTheSelectedGroupsFollowTheGroupsTableOrder() {
        openWindow();
        // Groups table rows 5 and 2 are one.txt and notes.txt. The files come notes.txt first, in
        // table order, even though row 5 is listed first.
        selectGroupRows({5, 2});
        QStringList names;
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            names << textAt(row, TWFilesTableModel::displayNameColumn);
        QCOMPARE(names, (QStringList{QStringLiteral("notes.txt"), QStringLiteral("notes.txt"),
                                     QStringLiteral("one.txt"), QStringLiteral("one.txt")}));
        QCOMPARE(textAt(0, TWFilesTableModel::sizeStringColumn), QStringLiteral("600 bytes"));
        // Row 0 is a notes.txt of 600 bytes, and its kind column gives a readable type rather than
        // the extension.
        QCOMPARE(textAt(0, TWFilesTableModel::kindColumn), QStringLiteral("plain text document"));

        // A change of the groups selection leaves no file selected and blanks the path view.
        clickFileRow(1);
        QVERIFY(!window_->pathViewModel().showsMessage());
        // The click on a file made the path view leave its message state. A change of the selected
        // groups must then bring back the empty message.
        selectGroupRows({2});
        QVERIFY(!files()->selectionModel()->hasSelection());
        QVERIFY(window_->pathViewModel().showsMessage());
        QCOMPARE(window_->pathViewModel().message(), QString());
    }

    void pathViewFollowsTheFileSelection() {
        openWindow();
        // Group row 1 is photo.jpg, and file row 0 is one of its three copies.
        selectGroupRows({1});
        clickFileRow(0);
        TWPathViewModel& path = window_->pathViewModel();
        std::string file = pathAtRow(0);
        QStringList components = path.componentTexts();
        QCOMPARE(components.front(), QStringLiteral("/"));
        QCOMPARE(components.back(), QStringLiteral("photo.jpg"));
        // The last component stands for the file itself and the one before it for its folder,
        // which is the file path cut at its last '/'.
        QCOMPARE(path.pathToPathViewComponent(path.componentCount() - 1), file);
        QCOMPARE(path.pathToPathViewComponent(path.componentCount() - 2),
                 file.substr(0, file.rfind('/')));

        // A Ctrl-click adds row 2, so two files are selected and the path view shows a message
        // instead of components.
        clickFileRow(2, Qt::ControlModifier);
        QCOMPARE(path.message(), QStringLiteral("Multiple files selected..."));
        files()->clearSelection();
        QVERIFY(path.showsMessage());
        QCOMPARE(path.message(), QString());
    }

    // A file twelve folders deep in a narrow window: the wheel brings the path's first
    // components into view, where a click selects them.
    void theWheelReachesEveryComponentOfADeepPath() {
        // Builds deep/folder1/.../folder12. With twin.dat of 333 bytes there and in c/, the two
        // copies form a seventh group of 666 bytes.
        std::string deep = "deep";
        for (int level = 1; level <= 12; ++level)
            deep += "/folder" + std::to_string(level);
        tree_->fileOfSize(deep + "/twin.dat", 333);
        tree_->fileOfSize("c/twin.dat", 333);
        openWindow();
        // The window is narrowed after the search, so the deep path's components no longer fit and
        // the view has to scroll.
        window_->resize(420, 760);
        int group = -1;
        // The twin.dat group is found by its name, because its row depends on how its 666 bytes
        // rank among the other groups.
        for (int row = 0; row < window_->groupsModel().rowCount(); ++row)
            if (window_->groupsModel().index(row, 0).data().toString().contains(
                    QStringLiteral("twin.dat")))
                group = row;
        QVERIFY(group >= 0);
        selectGroupRows({group});
        clickFileRow(rowOfPath(tree_->path(deep + "/twin.dat")));
        QTableView* path = window_->pathTableView();
        QTRY_VERIFY(path->columnViewportPosition(0) < 0); // the file shows, "/" does not
        const int last = window_->pathViewModel().componentCount() - 1;
        QVERIFY(path->columnViewportPosition(last) >= 0);

        // Sends a vertical wheel event of the given number of notches,
        // QWheelEvent::DefaultDeltasPerStep (120) per notch, with positive meaning up. The checks
        // after it show the path view turning vertical turns into horizontal scrolling, one
        // component per notch.
        auto turnWheel = [&](int notches) {
            QPoint at(path->viewport()->width() / 2, path->viewport()->height() / 2);
            QWheelEvent wheel(at, path->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(path->viewport(), &wheel);
        };
        // The scroll bar value counts components, so one notch up moves it from before to before -
        // 1.
        const int before = path->horizontalScrollBar()->value();
        turnWheel(1); // one notch up: one component toward "/"
        QCOMPARE(path->horizontalScrollBar()->value(), before - 1);
        // As many notches as there are components past the first are enough to bring column 0 to
        // the left edge from any start.
        turnWheel(last);
        QCOMPARE(path->columnViewportPosition(0), 0);
        // Clicks the middle of column 0, which now sits at the viewport's left edge.
        QTest::mouseClick(path->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(path->columnWidth(0) / 2, path->viewport()->height() / 2));
        QCOMPARE(path->selectionModel()->selectedColumns().size(), 1);
        QCOMPARE(path->selectionModel()->selectedColumns().front().column(), 0);
        QCOMPARE(window_->pathViewModel().pathToPathViewComponent(0), std::string("/"));
        // The same number of notches down brings the view back to the file end, with "/" out of
        // sight again.
        turnWheel(-last); // down: back toward the file
        QVERIFY(path->columnViewportPosition(0) < 0);
        QVERIFY(path->columnViewportPosition(last) >= 0);
    }

    void aFileDeletedOutsideIsDrawnRed() {
        openWindow();
        // Group row 4 is tiny.dat, with copies in a/, b/ and c/.
        selectGroupRows({4});
        int row = rowOfPath(tree_->path("c/tiny.dat"));
        QVERIFY(row >= 0);
        QCOMPARE(colourAt(row), QVariant()); // read (and kept) while the file exists
        // The file is deleted behind the window's back. refreshVisibleFileRows is what makes the
        // model look at the shown files again.
        QVERIFY(::unlink(tree_->path("c/tiny.dat").c_str()) == 0);
        window_->refreshVisibleFileRows();
        QCOMPARE(colourAt(row).value<QColor>(), TWFilesTableModel::missingFileColor());
        clickFileRow(row);
        QCOMPARE(window_->pathViewModel().message(), QStringLiteral("File was moved..."));
    }

    void newestCopiesGoToTheTrashAndStayAsGrayRows() {
        openWindow();
        selectAllGroups();
        QCOMPARE(window_->filesModel().rowCount(), 14);
        // The click makes the files table current before the selection command runs.
        clickFileRow(0);
        // selectNewest picks one file per group, the newest by modification time: six files of
        // 5000+1000+600+500+100+10 = 7210 bytes.
        window_->selectNewest();
        QCOMPARE(window_->fileCommands().selectedRows().size(), std::size_t(6));
        runTrashCommand();
        // No sheet is open, so every file went without a failure to report.
        QVERIFY(!openMessageBox(window_));
        QCOMPARE(window_->statusText(),
                 QStringLiteral("Moved 6 files to the Trash. Emptying the Trash frees %1.")
                     .arg(qs(stringForFileSize(7210))));
        // A trashed row's tool tip says where the file was.
        QStringList formerPlaces;
        // A trashed row's kind cell has the tool tip 'In the Trash; it was at <path>'. mid(24)
        // drops that 24-character prefix and leaves the former path.
        for (int row = 0; row < window_->filesModel().rowCount(); ++row) {
            const QString tip = window_->filesModel()
                                    .index(row, TWFilesTableModel::kindColumn)
                                    .data(Qt::ToolTipRole)
                                    .toString();
            if (tip.startsWith(QStringLiteral("In the Trash; it was at ")))
                formerPlaces << tip.mid(24);
        }
        QCOMPARE(formerPlaces.size(), 6);
        QVERIFY(formerPlaces.contains(qs(tree_->path("b/big.bin"))));

        const char* newest[] = {"b/big.bin",  "b/photo.jpg", "c/notes.txt",
                                "c/song.mp3", "a/tiny.dat",  "b/one.txt"};
        const char* kept[] = {"a/big.bin",  "a/photo.jpg", "c/photo.jpg", "a/notes.txt",
                              "b/song.mp3", "b/tiny.dat",  "c/tiny.dat",  "a/one.txt"};
        // The files folder of the freedesktop trash, inside the temporary XDG_DATA_HOME, where the
        // moved files are expected.
        std::string trashFiles = TWFreedesktopTrash::standard().homeTrashFilesFolder();
        for (const char* relative : newest) {
            QVERIFY2(!existsAt(tree_->path(relative)), relative);
        }
        for (const char* relative : kept)
            QVERIFY2(existsAt(tree_->path(relative)), relative);
        // The six moved files all have different names, so each is looked for under its own base
        // name in the trash's files folder.
        QVERIFY(existsAt(trashFiles + "/big.bin"));
        QVERIFY(existsAt(trashFiles + "/photo.jpg"));

        QVERIFY(!files()->selectionModel()->hasSelection());
        QCOMPARE(window_->pathViewModel().message(), QString());
        // Counts the rows drawn in the trashed colour. Each must show 'Trash' as its folder and
        // have a path under the trash's files folder.
        int gray = 0;
        for (int row = 0; row < window_->filesModel().rowCount(); ++row) {
            if (colourAt(row).value<QColor>() != TWFilesTableModel::trashedFileColor())
                continue;
            ++gray;
            QCOMPARE(textAt(row, TWFilesTableModel::parentPathComponentColumn),
                     QStringLiteral("Trash"));
            QVERIFY(pathAtRow(row).rfind(trashFiles, 0) == 0);
        }
        QCOMPARE(gray, 6);
        QCOMPARE(window_->filesModel().rowCount(), 14); // moved files keep their rows

        // A moved file selected alone shows inside the Trash, and reveals the Trash folder.
        int moved = rowOfPath(trashFiles + "/big.bin");
        // Selecting the moved big.bin alone shows two components, the Trash and the file, and the
        // Trash component leads to the trash's files folder.
        clickFileRow(moved);
        QCOMPARE(window_->pathViewModel().componentTexts(),
                 (QStringList{QStringLiteral("Trash"), QStringLiteral("big.bin")}));
        QCOMPARE(window_->pathViewModel().pathToPathViewComponent(1), trashFiles);
    }

    void aFileGoesToTheTrashWithItsCompanion() {
        // Both copies of big.bin carry AppleDouble companions, which are no files of their own.
        tree_->appleDouble("a/big.bin", "TEXT", "ttxt", 0, "fork of a");
        // Each companion is '._' plus the file's name, in the same folder, as the checks below
        // read it.
        tree_->appleDouble("b/big.bin", "TEXT", "ttxt", 0, "fork of b");
        openWindow();
        // Still six groups, so the companions are not counted as files of their own.
        QCOMPARE(window_->groupsModel().rowCount(), 6);
        selectGroupRows({0});
        QCOMPARE(window_->filesModel().rowCount(), 2);
        const std::string original = tree_->path("a/big.bin");
        clickFileRow(rowOfPath(original));
        runTrashCommand();
        QVERIFY(!openMessageBox(window_));

        // Each in the Trash, with an info file that brings it back where it was.
        const std::string moved =
            nodeOfPath(pathAtRow(0))->hasMovedToTrash() ? pathAtRow(0) : pathAtRow(1);
        // Which of the two rows moved is not fixed, so the row whose node reports hasMovedToTrash
        // is taken. Its companion is expected beside it in the trash, named '._' plus the moved
        // file's name.
        const std::string movedCompanion =
            moved.substr(0, moved.rfind('/') + 1) + "._" + moved.substr(moved.rfind('/') + 1);
        QVERIFY(TWFreedesktopTrash::standard().isInsideTrash(moved));
        QVERIFY(existsAt(movedCompanion));
        QVERIFY(!existsAt(original));
        QVERIFY(!existsAt(tree_->path("a/._big.bin")));
        // b's companion stays with b/big.bin, which was not selected.
        QVERIFY(existsAt(tree_->path("b/._big.bin")));
        // Resolves links in the folder's path, so the originals recorded in the info files match
        // even when the tree's path runs through a symbolic link. realpath allocates the result,
        // and it is freed once copied.
        char* folder = ::realpath(tree_->path("a").c_str(), nullptr);
        QVERIFY(folder);
        const std::string realFolder = folder;
        std::free(folder);
        const std::set<std::string> originals = trashedOriginals();
        QVERIFY(originals.contains(realFolder + "/big.bin"));
        QVERIFY(originals.contains(realFolder + "/._big.bin"));
    }

    // A file the Trash refuses is that file's failure alone: the others go, and one sheet
    // counts them and names the file with the reason.
    void aRefusedFileStaysAndTheOthersGo() {
        openWindow(folderTrash_.get());
        // Groups 1 and 4 give file rows 0-2 (the photos) and rows 3-5 (the tiny.dat copies).
        selectGroupRows({1, 4}); // three photos, then three tiny files
        clickFileRow(0);
        std::vector<std::string> paths = {pathAtRow(0), pathAtRow(3), pathAtRow(4)};
        // Only the file on row 3, the first tiny.dat, is refused by the folder trash. Rows 0 and 4
        // are moved, and each group still keeps at least one copy.
        folderTrash_->refused.insert(paths[1]);
        selectFileRows({0, 3, 4});
        runTrashCommand();

        QMessageBox* sheet = trashSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->text(), QStringLiteral("Moved 2 files to the Trash; 1 not moved."));
        // The refusal carries EACCES, so the expected reason is built with strerror to match the
        // system's wording.
        QCOMPARE(informativeLines(sheet),
                 QStringList{QStringLiteral("%1: It could not be moved: %2.")
                                 .arg(qs(paths[1]), QString::fromLocal8Bit(strerror(EACCES)))});
        QVERIFY(!existsAt(paths[0]));
        QVERIFY(existsAt(paths[1]));
        QVERIFY(!existsAt(paths[2]));
        // moves counts only moves that took place, so the refused file adds nothing to it.
        QCOMPARE(folderTrash_->moves, 2);
        // The file that did not go stays selected.
        QCOMPARE(window_->fileCommands().selectedRows(), std::vector<int>{3});
        // Row 0 has gone and is drawn in the trashed colour while keeping its row.
        QCOMPARE(colourAt(0).value<QColor>(), TWFilesTableModel::trashedFileColor());
        // The sheet is closed with Ok, so it does not stay open into cleanup.
        sheet->button(QMessageBox::Ok)->click();
    }

    // A selected file replaced by a different one between the last check and the move: what
    // took its place stays where it is, the sheet names it, and the other file goes.
    void aFileSwappedJustBeforeTheMoveStaysWhereItIs() {
        openWindow(folderTrash_.get());
        selectGroupRows({1}); // three photos
        clickFileRow(0);
        selectFileRows({0, 1});
        const std::string swapped = pathAtRow(0), other = pathAtRow(1);
        TWCleanupRun::Hooks hooks;
        // beforeAct runs for each member just before it is acted on, and here it acts only on the
        // first selected file. The new bytes are written to a side file and renamed over the name,
        // so the path gets another inode of the same 1000-byte size.
        hooks.beforeAct = [swapped](const TWCleanupMember& member) {
            if (member.path != swapped)
                return;
            // Same name and size, other bytes, another inode.
            std::ofstream(swapped + ".new") << std::string(1000, 'z');
            ::rename((swapped + ".new").c_str(), swapped.c_str());
        };
        window_->setCleanupHooks(hooks);
        runTrashCommand();

        QMessageBox* sheet = trashSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->text(), QStringLiteral("Moved 1 file to the Trash; 1 not moved."));
        QCOMPARE(informativeLines(sheet),
                 QStringList{qs(swapped) + QStringLiteral(": It is gone or has changed since "
                                                          "the search.")});
        // The file now at the path still holds the 'z' bytes, so it was neither moved nor altered.
        std::ifstream kept(swapped);
        std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        QCOMPARE(bytes, std::string(1000, 'z'));
        QVERIFY(!existsAt(other));
        QCOMPARE(folderTrash_->moves, 1);
        // The folder trash's folder holds one file, the other photo.
        QCOMPARE(QDir(qs(tree_->path("trash-files"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(window_->fileCommands().selectedRows(), std::vector<int>{rowOfPath(swapped)});
        sheet->button(QMessageBox::Ok)->click();
    }

    void aFileChangedSinceTheSearchIsNotMoved() {
        openWindow(folderTrash_.get());
        selectGroupRows({1});
        clickFileRow(1);
        std::string changed = pathAtRow(1);
        // Appending 'more' makes the file larger than the search saw, so the trash command refuses
        // it and nothing moves.
        std::ofstream(changed, std::ios::app) << "more";
        runTrashCommand();
        QMessageBox* sheet = trashSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->text(), QStringLiteral("Moved 0 files to the Trash; 1 not moved."));
        QCOMPARE(informativeLines(sheet),
                 QStringList{qs(changed) + QStringLiteral(": It is gone or has changed since "
                                                          "the search.")});
        sheet->button(QMessageBox::Ok)->click();
        QVERIFY(existsAt(changed));
        QCOMPARE(folderTrash_->moves, 0);
    }

    // The copy that stays must still be what the search saw and hold the same bytes: a
    // copy written to in place, its modification time put back, no longer counts.
    void theKeptCopyIsCheckedBeforeMoving_data() {
        // Which of the keeping copies are rewritten before the move. b/photo.jpg is the newest and
        // the one clicked; a/ and c/ are the copies that stay.
        QTest::addColumn<QStringList>("changedKeepers"); // of a/photo.jpg, c/photo.jpg
        QTest::addColumn<bool>("moved");
        // With one keeper changed the other is still as the search saw it, so the move goes ahead;
        // only with both changed does it stop.
        QTest::newRow("both unchanged") << QStringList() << true;
        QTest::newRow("one changed, the other kept")
            << QStringList{QStringLiteral("a/photo.jpg")} << true;
        QTest::newRow("both changed")
            << QStringList{QStringLiteral("a/photo.jpg"), QStringLiteral("c/photo.jpg")} << false;
    }
    void theKeptCopyIsCheckedBeforeMoving() {
        QFETCH(QStringList, changedKeepers);
        QFETCH(bool, moved);
        openWindow(folderTrash_.get());
        selectGroupRows({1}); // three photos; b/photo.jpg goes
        std::string going = tree_->path("b/photo.jpg");
        clickFileRow(rowOfPath(going));
        // Each listed keeper is rewritten in place after the click and before the command, so the
        // check has to look at the bytes and change time, not at the size or modification time.
        for (const QString& keeper : changedKeepers)
            changeInPlace(tree_->path(keeper.toStdString()));
        runTrashCommand();
        if (moved) {
            QVERIFY(!openMessageBox(window_));
            QVERIFY(!existsAt(going));
            QCOMPARE(folderTrash_->moves, 1);
            return;
        }
        QMessageBox* sheet = trashSheet();
        QVERIFY(sheet);
        QCOMPARE(informativeLines(sheet),
                 QStringList{qs(going) + QStringLiteral(": No copy that stays is still as the "
                                                        "search saw it.")});
        sheet->button(QMessageBox::Ok)->click();
        QVERIFY(existsAt(going));
        QCOMPARE(folderTrash_->moves, 0);
    }

    // The run goes under a window-modal progress dialog; its Cancel stops it before the next
    // file: what went stays in the Trash, the rest stay selected, and the status line says so.
    void cancelStopsBeforeTheNextFile() {
        openWindow(folderTrash_.get());
        // Groups 0 and 2, big.bin and notes.txt, give rows 0-1 and 2-3, so rows 0 and 2 are one
        // copy of each.
        selectGroupRows({0, 2}); // big.bin, then notes.txt: two copies each
        clickFileRow(0);
        selectFileRows({0, 2});
        const std::vector<std::string> paths = {pathAtRow(0), pathAtRow(2)};
        // The first file's move waits until Cancel has been pressed.
        std::binary_semaphore reached{0}, pressed{0};
        std::atomic<int> acts{0};
        TWCleanupRun::Hooks hooks;
        // reached tells the test that the worker has come to the first file, and pressed holds the
        // worker there until Cancel has been clicked. The cancel therefore always lands between
        // the first file and the second.
        hooks.beforeAct = [&](const TWCleanupMember&) {
            // acts++ returns the old value, so only the first call, at 0, blocks. Any later call
            // would raise acts above 1, which the check after the run catches.
            if (acts++ > 0)
                return;
            reached.release();
            pressed.acquire();
        };
        window_->setCleanupHooks(hooks);
        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        // Called directly rather than through runTrashCommand, because the progress dialog has to
        // be examined while the run is held.
        window_->moveFilesToTrash();
        auto* progress = window_->findChild<QProgressDialog*>(QStringLiteral("trashProgress"));
        QVERIFY(progress);
        QCOMPARE(progress->windowModality(), Qt::WindowModal);
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // The result is checked only after the worker has been released, so a failed wait cannot
        // leave the worker blocked for good.
        const bool wasReached = reached.try_acquire_for(std::chrono::seconds(20));
        cancel->click();
        pressed.release();
        QVERIFY(wasReached);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!openMessageBox(window_));
        // acts equal to 1 shows that the second file was never reached, and row 2 stays selected
        // because it did not move.
        QCOMPARE(acts.load(), 1);
        QCOMPARE(folderTrash_->moves, 1);
        QVERIFY(!existsAt(paths[0]));
        QVERIFY(existsAt(paths[1]));
        QCOMPARE(window_->fileCommands().selectedRows(), std::vector<int>{2});
        QVERIFY(window_->statusText().startsWith(
            QStringLiteral("Cancelled: moved 1 file to the Trash, 1 not moved. Emptying")));
    }

    // Copies of the same name and size that hold different bytes are no copies to keep; the
    // other groups of the selection still go.
    void aGroupWithoutAnIdenticalCopyStaysAndTheOthersGo() {
        // A third song.mp3 of 500 bytes filled with 'y', dated at the base time so it is the
        // oldest. The group grows to 1500 bytes and ranks ahead of notes.txt (1200), so group rows
        // 2 and 3 are song, then notes.
        tree_->fileOfSize("a/song.mp3", 500, 'y'); // same name and size, other bytes
        tree_->setModified("a/song.mp3", 1700000000);
        openWindow(folderTrash_.get());
        selectGroupRows({2, 3}); // song.mp3 (three, a/ differs), then notes.txt (two copies)
        clickFileRow(0);
        std::string notes = tree_->path("c/notes.txt");
        std::string song = tree_->path("c/song.mp3");
        std::string otherSong = tree_->path("b/song.mp3");
        // Selected by node rather than by row, since the rows of these files depend on the order
        // within the groups.
        window_->fileCommands().selectArray(
            {nodeOfPath(notes), nodeOfPath(song), nodeOfPath(otherSong)});
        // b/ and c/ song go; a/ song stays but differs from them.
        runTrashCommand();
        QMessageBox* sheet = trashSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->text(), QStringLiteral("Moved 1 file to the Trash; 2 not moved."));
        const QString differ = QStringLiteral(": It is not identical to the copy that stays: "
                                              "their bytes differ.");
        QCOMPARE(informativeLines(sheet), (QStringList{qs(otherSong) + differ, qs(song) + differ}));
        sheet->button(QMessageBox::Ok)->click();
        QVERIFY(!existsAt(notes));
        QVERIFY(existsAt(song) && existsAt(otherSong));
        QCOMPARE(folderTrash_->moves, 1);
        // The files of the refused group stay selected; the moved one does not.
        std::vector<int> expected = {rowOfPath(otherSong), rowOfPath(song)};
        // rowOfPath gives rows in the order asked, while selectedRows comes back in ascending row
        // order, so the expected list is sorted first.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(window_->fileCommands().selectedRows(), expected);
    }

    // More than a handful of files: one question, with their count and size.
    void movingManyFilesIsAskedFirstWithCountAndSize() {
        // Twelve many.dat files of 2048 bytes make a group of 24576 bytes, more than big.bin's
        // 10000, so it becomes group row 0.
        for (int i = 0; i < 12; ++i)
            tree_->fileOfSize("m" + std::to_string(i) + "/many.dat", 2048);
        openWindow(folderTrash_.get());
        selectGroupRows({0}); // many.dat, the largest group
        clickFileRow(0);
        // Rows 1 to 11 are eleven files, which leaves row 0 as the copy that stays: 11 x 2048 =
        // 22528 bytes in all.
        std::vector<int> allButOne(11);
        std::iota(allButOne.begin(), allButOne.end(), 1);
        selectFileRows(allButOne);
        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        window_->moveFilesToTrash();
        QMessageBox* question = openMessageBox(window_);
        QVERIFY(question);
        QCOMPARE(question->objectName(), QStringLiteral("manyFilesQuestion"));
        QCOMPARE(question->text(), QStringLiteral("Move 11 files to the Trash?"));
        QCOMPARE(question->informativeText(),
                 QStringLiteral("11 files, %1 in all.").arg(qs(stringForFileSize(11 * 2048))));
        // Cancel ends the command at once: trashCommandFinished fires with nothing moved.
        question->button(QMessageBox::Cancel)->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(folderTrash_->moves, 0);

        window_->moveFilesToTrash();
        question = openMessageBox(window_);
        QVERIFY(question);
        // Yes lets the run go ahead, and QTRY waits for it to finish, since the moves come after
        // the question.
        question->button(QMessageBox::Yes)->click();
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(folderTrash_->moves, 11);
    }

    void movingEveryCopyIsAskedFirst() {
        openWindow(folderTrash_.get());
        // Both copies of song.mp3 are selected, so none would stay. That asks first, and the
        // question's default button is Cancel.
        selectGroupRows({3}); // song.mp3, two copies
        clickFileRow(0);
        selectFileRows({0, 1});
        std::vector<std::string> paths = {pathAtRow(0), pathAtRow(1)};
        window_->moveFilesToTrash();
        QMessageBox* question = openMessageBox(window_);
        QVERIFY(question);
        QCOMPARE(question->text(), QStringLiteral("The selection holds every copy of 1 group. "
                                                  "Move them all to the Trash?"));
        QCOMPARE(static_cast<QAbstractButton*>(question->defaultButton()),
                 question->button(QMessageBox::Cancel));
        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        question->button(QMessageBox::Cancel)->click();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(existsAt(paths[0]) && existsAt(paths[1]));
        QCOMPARE(folderTrash_->moves, 0);

        window_->moveFilesToTrash();
        question = openMessageBox(window_);
        QVERIFY(question);
        question->button(QMessageBox::Yes)->click();
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!existsAt(paths[0]) && !existsAt(paths[1]));
        QCOMPARE(folderTrash_->moves, 2);
    }

    void menuItemsFollowTheTableLastClicked() {
        openWindow(folderTrash_.get());
        QAction* reveal = item("actionRevealInFileManager");
        QAction* trash = item("actionMoveToTrash");
        QAction* copy = item("actionCopy");
        // The two actions carry a 'tag' property; the values 101 and 102 are checked as the window
        // sets them.
        QCOMPARE(reveal->property("tag").toInt(), 101);
        QCOMPARE(trash->property("tag").toInt(), 102);
        // Copy stays enabled in every state checked here, while reveal and trash depend on the
        // current table.
        auto check = [&](bool revealEnabled, bool trashEnabled) {
            window_->validateMenuItems();
            QCOMPARE(reveal->isEnabled(), revealEnabled);
            QCOMPARE(trash->isEnabled(), trashEnabled);
            QVERIFY(copy->isEnabled());
        };
        // Before any click neither reveal nor trash is enabled.
        check(false, false);
        // A click on a group makes the groups table current, and reveal and trash stay off there.
        QTest::mouseClick(groups()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          groups()->visualRect(window_->groupsModel().index(0, 0)).center());
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::groups);
        check(false, false);
        clickFileRow(0);
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::files);
        check(true, true);

        // A click on a path component: revealable, not trashable.
        QTableView* path = window_->pathTableView();
        // Component 1 of the path view, the folder below "/". A path component can be revealed but
        // not moved to the Trash.
        QTest::mouseClick(path->viewport(), Qt::LeftButton, Qt::NoModifier,
                          path->visualRect(window_->pathViewModel().index(0, 1)).center());
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::path);
        check(true, false);
        // A double click on a component reveals the folder that component stands for.
        QTest::mouseDClick(path->viewport(), Qt::LeftButton, Qt::NoModifier,
                           path->visualRect(window_->pathViewModel().index(0, 1)).center());
        QCOMPARE(reveal_->revealed.size(), std::size_t(1));
        QCOMPARE(reveal_->revealed.back(), window_->pathViewModel().pathToPathViewComponent(1));

        // A click in the path view while it shows a message changes nothing.
        files()->clearSelection();
        // With no file selected the path view shows a message. A click in it selects nothing, and
        // the path view stays current.
        QTest::mouseClick(path->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::path);
        QVERIFY(!path->selectionModel()->hasSelection());
    }

    void shortcutsAreValidatedBeforeTheyAct() {
        openWindow(folderTrash_.get());
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        selectGroupRows({1});
        window_->validateMenuItems();
        QVERIFY(!item("actionMoveToTrash")->isEnabled()); // nothing clicked yet
        clickFileRow(0);                                  // no menu was opened since
        std::string file = pathAtRow(0);
        files()->setFocus();
        // Delete acts even though the trash action was disabled at the last validation: the window
        // checks the action again when the shortcut fires.
        QTest::keyClick(files(), Qt::Key_Delete);
        // QTRY, because the file goes through the trash command rather than inside the key
        // handler.
        QTRY_VERIFY(!existsAt(file));
        QCOMPARE(folderTrash_->moves, 1);

        // The double click on a file row reveals it (a real one begins with a click).
        clickFileRow(1);
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           files()->visualRect(window_->filesModel().index(1, 1)).center());
        QCOMPARE(reveal_->revealed.size(), std::size_t(1));
        QCOMPARE(reveal_->revealed.back(), pathAtRow(1));
    }

    void copyPutsEverySelectedPathOnTheClipboard() {
        openWindow();
        selectAllGroups();
        clickFileRow(7);
        // Row 7 is clicked, then row 3 is Ctrl-clicked. selectedRows comes back in row order, 3
        // before 7, and the clipboard follows that order.
        clickFileRow(3, Qt::ControlModifier);
        QCOMPARE(window_->fileCommands().selectedRows(), (std::vector<int>{3, 7}));
        window_->copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        // The plain text lists the paths one per line, and the uri-list holds file URLs each ended
        // by CRLF, as text/uri-list requires.
        QCOMPARE(copied->text(), qs(pathAtRow(3)) + QLatin1Char('\n') + qs(pathAtRow(7)));
        QCOMPARE(copied->data(QStringLiteral("text/uri-list")),
                 QUrl::fromLocalFile(qs(pathAtRow(3))).toEncoded() + "\r\n" +
                     QUrl::fromLocalFile(qs(pathAtRow(7))).toEncoded() + "\r\n");

        // One file: its path alone, as before.
        clickFileRow(5);
        // With a single file selected the clipboard holds only its path as text, with no uri-list.
        window_->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), qs(pathAtRow(5)));
        QVERIFY(
            !QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")));
    }

    void invertAndSelectOnePerGroup() {
        openWindow();
        // Groups 0 and 1 give five rows: big.bin at 0-1 and photo.jpg at 2-4.
        selectGroupRows({0, 1});
        TWFileCommands& commands = window_->fileCommands();
        // With nothing selected, inverting selects all five rows.
        window_->invertSelection();
        QCOMPARE(commands.selectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
        window_->selectLargest(); // all equal: the first of each group
        QCOMPARE(commands.selectedRows(), (std::vector<int>{0, 2}));
        // Inverting {0, 2} gives {1, 3, 4}, and inverting again gives {0, 2} back.
        window_->invertSelection();
        QCOMPARE(commands.selectedRows(), (std::vector<int>{1, 3, 4}));
        window_->invertSelection();
        QCOMPARE(commands.selectedRows(), (std::vector<int>{0, 2}));
        // selectOldest picks a/big.bin (offset 1000 against 2000) and a/photo.jpg (1500 against
        // 9000 and 3000).
        window_->selectOldest();
        QCOMPARE(qs(pathAtRow(commands.selectedRows()[0])), qs(tree_->path("a/big.bin")));
        QCOMPARE(qs(pathAtRow(commands.selectedRows()[1])), qs(tree_->path("a/photo.jpg")));
    }

    void columnsAndIconSizes() {
        openWindow();
        QHeaderView* header = files()->horizontalHeader();
        QAction* kind = item("actionViewKind");
        QAction* created = item("actionViewCreated");
        // The kind action's tag is the column it shows or hides, and validateMenuItems sets its
        // check mark from that column's state.
        QCOMPARE(kind->property("tag").toInt(), int(TWFilesTableModel::kindColumn));
        window_->validateMenuItems();
        QVERIFY(kind->isChecked());
        QVERIFY(!created->isChecked());

        // Toggling kind hides it. Showing created and then kind again puts each at the end of the
        // header, kind last and created just before it.
        window_->viewColumnAction(kind);
        QVERIFY(header->isSectionHidden(TWFilesTableModel::kindColumn));
        window_->viewColumnAction(created);
        window_->viewColumnAction(kind);
        QVERIFY(!header->isSectionHidden(TWFilesTableModel::kindColumn));
        QCOMPARE(header->visualIndex(TWFilesTableModel::kindColumn), header->count() - 1);
        QCOMPARE(header->visualIndex(TWFilesTableModel::createdColumn), header->count() - 2);

        // The check marks follow the columns however they were changed.
        header->hideSection(TWFilesTableModel::kindColumn);
        window_->validateMenuItems();
        QVERIFY(!kind->isChecked());
        QVERIFY(created->isChecked());

        // Group 0, big.bin, gives the rows whose created and modified cells are compared.
        selectGroupRows({0});
        // The created cell has text exactly when the modified cell has text and the created value
        // underneath is valid.
        QCOMPARE(textAt(0, TWFilesTableModel::createdColumn).size() > 0,
                 textAt(0, TWFilesTableModel::modifiedColumn).size() > 0 &&
                     window_->filesModel()
                         .index(0, TWFilesTableModel::createdColumn)
                         .data(TWFilesTableModel::UnderlyingDataRole)
                         .isValid());

        // Each step is a direction and the size expected after it. 16 grows to 32, then 64, and
        // stays at 64; it shrinks to 32, then 16, and stays at 16.
        const int steps[][2] = {{+1, 32}, {+1, 64}, {+1, 64}, {-1, 32}, {-1, 16}, {-1, 16}};
        QCOMPARE(window_->iconSize(), 16);
        for (const auto& step : steps) {
            if (step[0] > 0)
                window_->increaseSize();
            else
                window_->decreaseSize();
            QCOMPARE(window_->iconSize(), step[1]);
            QCOMPARE(files()->iconSize(), QSize(step[1], step[1]));
            // The groups side takes the same icon size, as a float pair.
            QCOMPARE(window_->selectedGroups().iconSize(),
                     (TWGroupOfGroups::IconSize{float(step[1]), float(step[1])}));
            QVERIFY(files()->verticalHeader()->defaultSectionSize() >= step[1]);
        }
        // Back at 16, rows take the larger of 16 and the font height plus 2.
        QCOMPARE(files()->verticalHeader()->defaultSectionSize(),
                 std::max(16, files()->fontMetrics().height() + 2));
    }

    void closingWhileTheSearchRunsKeepsItsControllerUntilItEnds() {
        TWSearchParams params;
        params[TWParamKey::kSizesMatch] = 1;
        // Two start paths, one inside the other. The window is closed and deleted right after its
        // search starts.
        auto* window = new TWResultsWindowController({tree_->root(), tree_->path("a")}, params,
                                                     *folderTrash_, TWQtMainThread::instance());
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Searching %1")
                     .arg(qs(tree_->root().substr(tree_->root().rfind('/') + 1))));
        // A weak_ptr watches the search controller without keeping it alive. The controller must
        // outlive the window's deletion and then be released.
        std::weak_ptr<TWSearchController> search = window->searchController();
        window->startSearch();
        window->close();
        delete window;
        // The end of the search is still queued for the event loop.
        QVERIFY(!search.expired());
        // QTRY runs the event loop, so the queued end is delivered and the controller's last owner
        // lets go.
        QTRY_VERIFY(search.expired());
    }

    // The path a person takes, with real keys and clicks: every group, Edit > Select Newest,
    // Edit > Invert Selection, Delete. Exactly the older copies end up in the Trash.
    void naturalWorkflowWithKeysAndClicks() {
        QTemporaryDir dataHome; // a trash of this test's own
        // XDG_DATA_HOME points at dataHome for this test, so trashedOriginals and the Trash/files
        // check below read this test's trash. The folder is removed when dataHome goes out of
        // scope.
        TWScopedEnvironment data("XDG_DATA_HOME", dataHome.path().toStdString());
        openWindow(); // the freedesktop trash in XDG_DATA_HOME
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // A click on group 0 makes the groups table current, and Ctrl+A then selects every group:
        // 14 files.
        QTest::mouseClick(groups()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          groups()->visualRect(window_->groupsModel().index(0, 0)).center());
        QTest::keyClick(groups(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window_->filesModel().rowCount(), 14);

        // Alt+E opens the Edit menu through its mnemonic, and the next key picks an item through
        // its mnemonic. The menu must close before the next step.
        auto chooseFromEditMenu = [&](Qt::Key mnemonic) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            QTest::keyClick(QApplication::activePopupWidget(), mnemonic);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };
        chooseFromEditMenu(Qt::Key_N); // Select Newest
        // Six newest copies, one per group, of 7210 bytes in all.
        QCOMPARE(window_->fileCommands().selectedRows().size(), std::size_t(6));
        QCOMPARE(window_->statusText(),
                 QStringLiteral("6 files selected (%1)").arg(qs(stringForFileSize(7210))));
        chooseFromEditMenu(Qt::Key_I); // Invert Selection
        // Inverting leaves the eight older copies, 14 - 6, and the files table stays current.
        QCOMPARE(window_->fileCommands().selectedRows().size(), std::size_t(8));
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::files);

        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        // Delete on the focused widget trashes the eight, with no question: every group keeps its
        // newest copy.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!openMessageBox(window_));

        const char* older[] = {"a/big.bin",  "a/photo.jpg", "c/photo.jpg", "a/notes.txt",
                               "b/song.mp3", "b/tiny.dat",  "c/tiny.dat",  "a/one.txt"};
        std::set<std::string> expected;
        for (const char* relative : older) {
            expected.insert(tree_->path(relative));
            QVERIFY2(!existsAt(tree_->path(relative)), relative);
        }
        // Compared as sets with the expected full paths. On a mismatch the message lists every
        // trashed path, joined with spaces.
        std::set<std::string> trashed = trashedOriginals();
        QVERIFY2(trashed == expected,
                 qPrintable(QStringLiteral("trashed: ") +
                            qs(std::accumulate(trashed.begin(), trashed.end(), std::string(),
                                               [](std::string all, const std::string& one) {
                                                   return all + one + " ";
                                               }))));
        QDir trashFiles(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) +
                        QStringLiteral("/Trash/files"));
        // Eight entries in Trash/files, hidden ones counted. The six newest copies and
        // c/lonely.txt stay in place.
        QCOMPARE(trashFiles.entryList(QDir::Files | QDir::Hidden).size(), 8);
        for (const char* relative : {"b/big.bin", "b/photo.jpg", "c/notes.txt", "c/song.mp3",
                                     "a/tiny.dat", "b/one.txt", "c/lonely.txt"})
            QVERIFY2(existsAt(tree_->path(relative)), relative);
        QCOMPARE(window_->fileCommands().selectedRowCount(1), 0);
        QVERIFY(window_->statusText().startsWith(
            QStringLiteral("Moved 8 files to the Trash. Emptying the Trash frees ")));
    }

    // Selection commands make the files table the one the trash and reveal commands act on;
    // a click in the groups table afterwards makes that one current again.
    void selectionCommandsMakeTheFilesTableCurrent() {
        openWindow(folderTrash_.get());
        QTest::mouseClick(groups()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          groups()->visualRect(window_->groupsModel().index(0, 0)).center());
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::groups);
        using Command = void (TWResultsWindowController::*)();
        // Each command runs after a fresh click on group 0, which makes the groups table current
        // and selects big.bin, so every command starts from the same state.
        for (Command command :
             {&TWResultsWindowController::selectNewest, &TWResultsWindowController::selectOldest,
              &TWResultsWindowController::selectLargest, &TWResultsWindowController::selectSmallest,
              &TWResultsWindowController::invertSelection}) {
            QTest::mouseClick(groups()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              groups()->visualRect(window_->groupsModel().index(0, 0)).center());
            (window_->*command)();
            QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::files);
            window_->validateMenuItems();
            QVERIFY(item("actionMoveToTrash")->isEnabled());
            QVERIFY(item("actionRevealInFileManager")->isEnabled());
        }
    }

    // Between the click on Stop and the end the status line says "Stopping..."; afterwards
    // it says the results are incomplete, and the title no longer says "Searching".
    void aStoppedSearchSaysItStopped() {
        makeWindow({tree_->root()}, folderTrash_.get());
        std::mutex mutex;
        std::condition_variable opened;
        bool gateOpen = false;
        std::atomic<int> ticks{0};
        // The worker's clock: every visit is past its check time, and the tenth waits until
        // the test has pressed Stop.
        window_->searchController()->setClock([&]() -> std::uint64_t {
            int tick = ++ticks;
            if (tick == 10) {
                std::unique_lock<std::mutex> guard(mutex);
                // The predicate guards against spurious wakeups: the worker goes on only once
                // gateOpen is true.
                opened.wait(guard, [&] { return gateOpen; });
            }
            return std::uint64_t(tick) * 100;
        });
        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        // Waits until the worker has reached the tenth clock call and is therefore held there
        // while Stop is clicked.
        QTRY_VERIFY(ticks.load() >= 10);
        QString title = window_->windowTitle();
        QVERIFY(title.startsWith(QStringLiteral("Searching ")));
        auto* button = window_->findChild<QToolButton*>(QStringLiteral("startStopButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Stop is answered at once in the status line, with the button disabled and the title
        // unchanged while the worker is still held.
        QCOMPARE(window_->statusText(), QStringLiteral("Stopping..."));
        QVERIFY(!button->isEnabled());
        QCOMPARE(window_->windowTitle(), title);
        {
            // gateOpen is set under the mutex before notify_all, so the waiting worker cannot miss
            // the change.
            std::lock_guard<std::mutex> guard(mutex);
            gateOpen = true;
        }
        opened.notify_all();
        QVERIFY(ended.wait(20000));
        QVERIFY2(window_->statusText().startsWith(QStringLiteral("Search stopped: found ")),
                 qPrintable(window_->statusText()));
        QVERIFY(window_->statusText().endsWith(QStringLiteral(" before stopping.")));
        QVERIFY(window_->windowTitle().startsWith(QStringLiteral("Duplicates in ")));
        QVERIFY(button->isEnabled());
    }

    void startFoldersThatCannotBeSearchedAreNamed() {
        std::string missing = tree_->path("no/such/folder");
        // Three start paths: an existing folder, a missing one and an empty string. Only the last
        // two are reported, one line each.
        makeWindow({tree_->path("a"), missing, ""}, folderTrash_.get());
        QStringList lines = window_->startPathProblemsText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.contains(
            QStringLiteral("%1 does not exist; it was not searched.").arg(qs(missing))));
        QVERIFY(lines.contains(
            QStringLiteral("An empty start path names no folder; it was not searched.")));
        auto* bar = window_->findChild<QWidget*>(QStringLiteral("startPathProblemsBar"));
        // The bar shows while there are problems, and its close button hides it.
        QVERIFY(bar->isVisible());
        QTest::mouseClick(
            window_->findChild<QToolButton*>(QStringLiteral("startPathProblemsCloseButton")),
            Qt::LeftButton);
        QVERIFY(!bar->isVisible());
    }

    // Items the search could not read are counted in a line above the tables, their list
    // shown on a click; the next run starts without them.
    void itemsThatCouldNotBeReadAreCountedAndListedOnAClick() {
        makeWindow({tree_->root()}, folderTrash_.get());
        auto* bar = window_->findChild<QWidget*>(QStringLiteral("skippedItemsBar"));
        auto* list = window_->findChild<QWidget*>(QStringLiteral("skippedItemsList"));
        auto* show = window_->findChild<QToolButton*>(QStringLiteral("skippedItemsListButton"));
        QVERIFY(bar && list && show);
        QVERIFY(!bar->isVisible());
        // searchDidStart and itemSkipped are called directly, so the test chooses each path,
        // reason and error number.
        window_->searchDidStart();
        // With EACCES the list gives that error's strerror text, while the 'changed' reason with
        // error 0 gives fixed wording.
        window_->itemSkipped(
            {tree_->path("locked"), TWSkippedItem::Reason::unreadable, EACCES, {}});
        QCOMPARE(window_->skippedItemsText(), QStringLiteral("1 item could not be read."));
        QVERIFY(bar->isVisible());
        window_->itemSkipped({tree_->path("busy"), TWSkippedItem::Reason::changed, 0, {}});
        QCOMPARE(window_->skippedItemsText(), QStringLiteral("2 items could not be read."));
        QCOMPARE(window_->skippedItemsList(),
                 (QStringList{qs(tree_->path("locked")) + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(std::strerror(EACCES)),
                              qs(tree_->path("busy")) +
                                  QStringLiteral(": it changed during the search")}));
        QVERIFY(!list->isVisible());
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(list->isVisible());
        QCOMPARE(show->text(), QStringLiteral("Hide List"));
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(!list->isVisible());

        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        QVERIFY(ended.wait(20000));
        // A new run starts with no skipped items: the text and list are empty and the bar is
        // hidden.
        QCOMPARE(window_->skippedItemsText(), QString());
        QVERIFY(window_->skippedItemsList().isEmpty());
        QVERIFY(!bar->isVisible());
    }

    void aRevealNoFileManagerTakesIsSaid() {
        openWindow(folderTrash_.get());
        auto* reveal = new TWRevealService(window_); // the session bus leads nowhere here
        int beeps = 0;
        // The first fallback refuses every URL and the second counts beeps. With the bus reaching
        // nothing and the fallback refusing, the reveal fails, beeps once and puts up an alert.
        reveal->setFallbacks([](const QUrl&) { return false; }, [&] { ++beeps; });
        window_->setRevealService(reveal);
        selectGroupRows({0});
        clickFileRow(0);
        window_->revealInFinder();
        // QTRY, since the alert appears only after the reveal has failed, not within the call.
        QTRY_VERIFY(openMessageBox(window_));
        QMessageBox* alert = openMessageBox(window_);
        QCOMPARE(alert->objectName(), QStringLiteral("revealAlert"));
        QVERIFY(alert->text().startsWith(qs(pathAtRow(0)) + QStringLiteral(" could not be shown")));
        QCOMPARE(beeps, 1);
        alert->button(QMessageBox::Ok)->click();
    }

    // A right click on a selected row keeps the selection and opens the file commands.
    void contextMenuOffersTheFileCommands() {
        openWindow(folderTrash_.get());
        selectAllGroups();
        clickFileRow(1);
        // Rows 1 and 4 end up selected: a click, then a Ctrl-click.
        clickFileRow(4, Qt::ControlModifier);
        QRect cell = files()->visualRect(window_->filesModel().index(4, 1));
        // The right click lands on an already selected row and must leave the selection as it is.
        // The context-menu event is sent separately, since a QTest click delivers only the press
        // and the release.
        QTest::mouseClick(files()->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                                files()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(files()->viewport(), &event);
        QTRY_COMPARE(QApplication::activePopupWidget(), window_->fileContextMenu());
        QCOMPARE(window_->fileCommands().selectedRows(), (std::vector<int>{1, 4}));
        QStringList enabled;
        // Enabled actions in menu order, with separators skipped.
        for (QAction* action : window_->fileContextMenu()->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->objectName();
        QCOMPARE(
            enabled,
            (QStringList{
                QStringLiteral("actionOpen"), QStringLiteral("actionRevealInFileManager"),
                QStringLiteral("actionCopy"), QStringLiteral("actionMoveToTrash"),
                QStringLiteral("actionMoveToFolder"), QStringLiteral("actionReplaceWithHardLinks"),
                QStringLiteral("actionRemoveFromResults"), QStringLiteral("actionSelectNewest"),
                QStringLiteral("actionSelectOldest"), QStringLiteral("actionSelectLargest"),
                QStringLiteral("actionSelectSmallest"), QStringLiteral("actionInvertSelection")}));
        QTest::keyClick(window_->fileContextMenu(), Qt::Key_E); // Open
        QTRY_COMPARE(opener_->opened.size(), 2);
        QCOMPARE(opener_->opened[0], QUrl::fromLocalFile(qs(pathAtRow(1))));
        QCOMPARE(opener_->opened[1], QUrl::fromLocalFile(qs(pathAtRow(4))));
    }

    void openAsksBeforeManyFilesAndSaysWhatFailed() {
        openWindow(folderTrash_.get());
        selectAllGroups();
        clickFileRow(0);
        files()->selectAll();
        window_->openSelectedFiles(); // 14 files
        QMessageBox* question = openMessageBox(window_);
        QVERIFY(question);
        QCOMPARE(question->text(), QStringLiteral("Open 14 files?"));
        question->button(QMessageBox::Cancel)->click();
        QVERIFY(opener_->opened.isEmpty());
        window_->openSelectedFiles();
        // Open confirms the question, and one open request per selected file follows.
        openMessageBox(window_)->button(QMessageBox::Open)->click();
        QTRY_COMPARE(opener_->opened.size(), 14);
        opener_->opened.clear();

        // The recording opener now refuses but still records the request. A single file is opened
        // without a question, and the refusal ends in an alert.
        opener_->refuse = true;
        clickFileRow(2);
        window_->openSelectedFiles();
        QCOMPARE(opener_->opened.size(), 1);
        QMessageBox* alert = openMessageBox(window_);
        QVERIFY(alert);
        QCOMPARE(alert->text(),
                 QStringLiteral("%1 could not be opened: no application answered for it.")
                     .arg(qs(pathAtRow(2))));
        alert->button(QMessageBox::Ok)->click();
    }

    void statusLineCountsTheSelectedFiles() {
        openWindow(folderTrash_.get());
        QString summary = window_->statusText();
        selectGroupRows({0, 1}); // big.bin 2 x 5000, photo.jpg 3 x 1000
        clickFileRow(0);
        // Row 0 is one big.bin of 5000 bytes.
        QCOMPARE(window_->statusText(),
                 QStringLiteral("1 file selected (%1)").arg(qs(stringForFileSize(5000))));
        files()->selectAll();
        // All five files: 2 x 5000 + 3 x 1000 = 13000 bytes.
        QCOMPARE(window_->statusText(),
                 QStringLiteral("5 files selected (%1)").arg(qs(stringForFileSize(13000))));
        // No file selected: what keeping one copy of each selected group would free.
        window_->invertSelection();
        // Keeping one copy of each frees (2 - 1) x 5000 for big.bin and (3 - 1) x 1000 for
        // photo.jpg.
        QCOMPARE(window_->statusText(),
                 QStringLiteral("2 groups selected; keeping one copy of each would free %1.")
                     .arg(qs(stringForFileSize(5000 + 2000))));
        // The group's tool tip adds what keeping one of its copies would free, 2000 bytes for the
        // three photos.
        QCOMPARE(window_->groupsModel().index(1, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("3 like 'photo.jpg' (2.93kb)\nKeeping one copy would free %1.")
                     .arg(qs(stringForFileSize(2000))));
        selectGroupRows({});
        QCOMPARE(window_->statusText(), summary);
    }

    void contentsProgressFillsTheBar() {
        makeWindow({tree_->root()}, folderTrash_.get());
        window_->searchDidStart();
        QProgressBar* bar = window_->progressBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 0); // turning while the walk goes on
        window_->setContentsProgress(250, 1000);
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->value(), 250);
        // 3 << 40 of 4 << 40 bytes overflow an int, so the bar scales them: three quarters of its
        // maximum of 1000 is 750. The tool tip shows the bytes in gb of 1024^3, 3 x 1024 = 3072.
        window_->setContentsProgress(std::uint64_t(3) << 40, std::uint64_t(4) << 40);
        QCOMPARE(bar->value(), 750); // byte counts beyond an int
        QCOMPARE(bar->toolTip(), QStringLiteral("3072.00gb of 4096.00gb read"));
        // Within a run the bar never moves back, whatever it is told.
        window_->setContentsProgress(100, 1000);
        QCOMPARE(bar->value(), 750);
        // A new run sets the maximum back to 0, the busy state, and the lower value is then taken.
        window_->searchDidStart();
        QCOMPARE(bar->maximum(), 0);
        window_->setContentsProgress(100, 1000);
        QCOMPARE(bar->value(), 100); // a new run starts from nothing
    }

    // Tab goes from the groups table to the files table; Shift+F10 opens the files' menu.
    void keyboardReachesTheFilesTableAndItsMenu() {
        openWindow();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        groups()->setFocus();
        selectGroupRows({1});
        QTest::keyClick(groups(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), files());
        // The current index is set without a click, so Shift+F10 opens the menu with the files
        // table current.
        files()->setCurrentIndex(window_->filesModel().index(1, 0));
        QTest::keyClick(files(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(window_->fileContextMenu()->isVisible());
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::files);
        window_->fileContextMenu()->close();
    }

    // A click on a header sorts the files of each group by that column; the groups stay
    // together and in their places, the commands still find their files, the sort is kept
    // for the next window.
    void sortingTheFilesKeepsEachGroupTogether() {
        // The stored sort column is removed first, so the window opens unsorted whatever an
        // earlier run left.
        QSettings().remove(QLatin1String(TWResultsWindowController::kFilesSortColumnKey));
        openWindow();
        // The tester checks the model's structure and signals after every change for the rest of
        // the test.
        QAbstractItemModelTester tester(&window_->filesModel());
        selectAllGroups();
        // Each row as its parent folder's component, '/', then its name, such as 'a/big.bin'.
        auto namesAndFolders = [&] {
            QStringList shown;
            for (int row = 0; row < window_->filesModel().rowCount(); ++row)
                shown << textAt(row, TWFilesTableModel::parentPathComponentColumn) +
                             QLatin1Char('/') + textAt(row, TWFilesTableModel::displayNameColumn);
            return shown;
        };
        // Oldest first inside each group, with the groups kept in size order: tiny.dat at offsets
        // 8000, 2000 and 3000 comes b/, c/, a/.
        window_->sortFilesByColumn(TWFilesTableModel::modifiedColumn); // oldest first
        const QStringList oldestFirst = {
            QStringLiteral("a/big.bin"),   QStringLiteral("b/big.bin"),
            QStringLiteral("a/photo.jpg"), QStringLiteral("c/photo.jpg"),
            QStringLiteral("b/photo.jpg"), QStringLiteral("a/notes.txt"),
            QStringLiteral("c/notes.txt"), QStringLiteral("b/song.mp3"),
            QStringLiteral("c/song.mp3"),  QStringLiteral("b/tiny.dat"),
            QStringLiteral("c/tiny.dat"),  QStringLiteral("a/tiny.dat"),
            QStringLiteral("a/one.txt"),   QStringLiteral("b/one.txt")};
        QCOMPARE(namesAndFolders(), oldestFirst);
        QCOMPARE(files()->horizontalHeader()->sortIndicatorSection(),
                 int(TWFilesTableModel::modifiedColumn));
        // With 2, 3, 2, 2, 3, 2 files, the groups start at rows 0, 2, 5, 7, 9 and 12; row 4, the
        // last photo, is not a first row.
        for (int row : {0, 2, 5, 7, 9, 12})
            QVERIFY(window_->filesModel()
                        .index(row, 0)
                        .data(TWFilesTableModel::FirstOfGroupRole)
                        .toBool());
        QVERIFY(
            !window_->filesModel().index(4, 0).data(TWFilesTableModel::FirstOfGroupRole).toBool());

        // The commands act on the files the rows show.
        window_->selectNewest();
        QStringList newest;
        for (int row : window_->fileCommands().selectedRows())
            newest << namesAndFolders().at(row);
        QCOMPARE(newest, (QStringList{QStringLiteral("b/big.bin"), QStringLiteral("b/photo.jpg"),
                                      QStringLiteral("c/notes.txt"), QStringLiteral("c/song.mp3"),
                                      QStringLiteral("a/tiny.dat"), QStringLiteral("b/one.txt")}));

        // A second click turns the order round; the selected files stay selected.
        window_->sortFilesByColumn(TWFilesTableModel::modifiedColumn);
        // Reversed, photo.jpg's copies run from 9000 down to 1500: b/, c/, a/.
        QCOMPARE(namesAndFolders().mid(2, 3),
                 (QStringList{QStringLiteral("b/photo.jpg"), QStringLiteral("c/photo.jpg"),
                              QStringLiteral("a/photo.jpg")}));
        // Newest first now, so each group's selected newest copy sits on its group's first row.
        QCOMPARE(window_->fileCommands().selectedRows(), (std::vector<int>{0, 2, 5, 7, 9, 12}));
        // 1 is Qt::DescendingOrder, stored by the second click.
        QCOMPARE(
            QSettings().value(QLatin1String(TWResultsWindowController::kFilesSortOrderKey)).toInt(),
            1);

        // The next window sorts as this one did.
        delete window_;
        window_ = nullptr;
        // The new window reads the stored column and order, so it shows the photos newest first
        // again.
        openWindow();
        selectAllGroups();
        QCOMPARE(namesAndFolders().mid(2, 3),
                 (QStringList{QStringLiteral("b/photo.jpg"), QStringLiteral("c/photo.jpg"),
                              QStringLiteral("a/photo.jpg")}));
        // Only the column key is removed here, so the next window opens unsorted.
        QSettings().remove(QLatin1String(TWResultsWindowController::kFilesSortColumnKey));
    }

    void groupsSortByCountOrNameAndFilter() {
        openWindow();
        QAbstractItemModelTester tester(&window_->groupsModel());
        // Takes the text between the first pair of single quotes, so "2 like 'big.bin' (9.77kb)"
        // gives big.bin.
        auto shownGroups = [&] {
            QStringList shown;
            for (int row = 0; row < window_->groupsModel().rowCount(); ++row)
                shown << window_->groupsModel().index(row, 0).data().toString().section(
                    QLatin1Char('\''), 1, 1);
            return shown;
        };
        selectGroupRows({3}); // song.mp3 stays selected through the changes
        // By count: the two groups of three come first, then the two-copy groups in size order.
        // song.mp3 moves from row 3 to row 4 and stays selected.
        window_->setGroupsOrder(TWGroupsTableModel::Order::count);
        QCOMPARE(shownGroups(),
                 (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("tiny.dat"),
                              QStringLiteral("big.bin"), QStringLiteral("notes.txt"),
                              QStringLiteral("song.mp3"), QStringLiteral("one.txt")}));
        QCOMPARE(window_->groupsSelection().selectedRowList(), std::vector<int>{4});
        QCOMPARE(window_->filesModel().rowCount(), 2);
        window_->setGroupsOrder(TWGroupsTableModel::Order::name);
        QCOMPARE(shownGroups(),
                 (QStringList{QStringLiteral("big.bin"), QStringLiteral("notes.txt"),
                              QStringLiteral("one.txt"), QStringLiteral("photo.jpg"),
                              QStringLiteral("song.mp3"), QStringLiteral("tiny.dat")}));
        // The chosen order is stored as its enum value for the next window.
        QCOMPARE(
            QSettings().value(QLatin1String(TWResultsWindowController::kGroupsOrderKey)).toInt(),
            int(TWGroupsTableModel::Order::name));

        // The filter: a name or a part of the path, in any case.
        window_->filterField()->setText(QStringLiteral("SONG"));
        QCOMPARE(shownGroups(), QStringList{QStringLiteral("song.mp3")});
        QCOMPARE(window_->groupsSelection().selectedRowList(), std::vector<int>{0});
        // '/c/' matches any file path inside folder c/, so big.bin and one.txt, whose copies lie
        // only in a/ and b/, drop out.
        window_->filterField()->setText(QStringLiteral("/c/"));
        QCOMPARE(shownGroups(),
                 (QStringList{QStringLiteral("notes.txt"), QStringLiteral("photo.jpg"),
                              QStringLiteral("song.mp3"), QStringLiteral("tiny.dat")}));
        // A new order sorts the groups the filter lets through, and only those.
        window_->setGroupsOrder(TWGroupsTableModel::Order::size);
        // Size order of the filtered groups: photo.jpg 3000, notes.txt 1200, song.mp3 1000,
        // tiny.dat 300.
        QCOMPARE(shownGroups(),
                 (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("notes.txt"),
                              QStringLiteral("song.mp3"), QStringLiteral("tiny.dat")}));
        window_->setGroupsOrder(TWGroupsTableModel::Order::name);
        window_->filterField()->clear();
        QCOMPARE(shownGroups().size(), 6);
        // Ends in size order, which is stored, so later windows open in the order the other tests
        // expect.
        window_->setGroupsOrder(TWGroupsTableModel::Order::size);
    }

    // A large result is filtered in slices: the rows stay, and the window answers, until every
    // group has been tested; a text typed meanwhile replaces the pass under way, and a removal
    // starts it again over the groups left.
    void aLargeResultIsFilteredInSlices() {
        openWindow();
        TWGroupsTableModel& model = window_->groupsModel();
        QAbstractItemModelTester tester(&model);
        model.setFilterSlicing(0, 0); // any result is large; each slice tests one group
        auto shownGroups = [&] {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown << model.index(row, 0).data().toString().section(QLatin1Char('\''), 1, 1);
            return shown;
        };
        selectGroupRows({3}); // song.mp3
        window_->filterField()->setText(QStringLiteral("SONG"));
        QVERIFY(model.isFiltering());
        // One turn of the event loop tests one group, so filtering is still under way and all six
        // rows still show.
        QCoreApplication::processEvents();
        QVERIFY(model.isFiltering());
        QCOMPARE(model.rowCount(), 6);
        QTRY_VERIFY(!model.isFiltering());
        QCOMPARE(shownGroups(), QStringList{QStringLiteral("song.mp3")});
        QCOMPARE(window_->groupsSelection().selectedRowList(), std::vector<int>{0});
        QCOMPARE(window_->filesModel().rowCount(), 2);

        // 'tiny' is replaced by '/c/' before its pass ends, and the result is that of '/c/' alone.
        window_->filterField()->setText(QStringLiteral("tiny"));
        window_->filterField()->setText(QStringLiteral("/c/"));
        QTRY_VERIFY(!model.isFiltering());
        QCOMPARE(shownGroups(),
                 (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("notes.txt"),
                              QStringLiteral("song.mp3"), QStringLiteral("tiny.dat")}));

        window_->filterField()->setText(QStringLiteral("/c/p")); // typing on: only those shown
        QVERIFY(model.isFiltering());
        // groupAtRow(0) is photo.jpg, the only group that '/c/p' can match. Removing it restarts
        // the pass over the five groups left, which match nothing, while the filter text stays.
        model.removeGroups({model.groupAtRow(0)->get()}); // photo.jpg leaves meanwhile
        QTRY_VERIFY(!model.isFiltering());
        QCOMPARE(shownGroups(), QStringList());
        QCOMPARE(model.filterText(), QStringLiteral("/c/p"));
        window_->filterField()->clear();
        QCOMPARE(model.rowCount(), 5);
    }

    // With every group selected and each group's files sorted, a new order of the groups is
    // taken by the files table as it stands; it must show what selecting the groups anew in
    // that order shows.
    void reorderingSelectedGroupsKeepsEachGroupsFilesSorted() {
        openWindow();
        QAbstractItemModelTester tester(&window_->filesModel());
        auto shownFiles = [&] {
            QStringList shown;
            for (int row = 0; row < window_->filesModel().rowCount(); ++row)
                shown << QString::fromStdString(pathAtRow(row));
            return shown;
        };
        // The files are sorted before any group is selected, so each reordering below is applied
        // to files already sorted within their groups.
        window_->sortFilesByColumn(TWFilesTableModel::modifiedColumn);
        selectAllGroups();
        for (auto order : {TWGroupsTableModel::Order::count, TWGroupsTableModel::Order::name,
                           TWGroupsTableModel::Order::size}) {
            // Each new order is applied with all six groups still selected, and the files table
            // then shows them in that new order.
            window_->setGroupsOrder(order);
            QCOMPARE(window_->groupsSelection().selectedRowList().size(), std::size_t(6));
            const QStringList reordered = shownFiles();
            QCOMPARE(reordered.size(), 14);
            // Selecting the groups anew in the same order must give exactly the rows the
            // reordering produced.
            groups()->clearSelection();
            selectAllGroups();
            QCOMPARE(shownFiles(), reordered);
        }
        // Both sort keys are removed so the stored sort does not carry into later windows.
        QSettings().remove(QLatin1String(TWResultsWindowController::kFilesSortColumnKey));
        QSettings().remove(QLatin1String(TWResultsWindowController::kFilesSortOrderKey));
    }

    // Remove from Results takes groups or files out of the window; the disk is not touched.
    void removeFromResultsLeavesTheDiskAlone() {
        openWindow();
        groups()->setFocus();
        QTest::mouseClick(groups()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          groups()->visualRect(window_->groupsModel().index(0, 0)).center());
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::groups);
        // With the groups table current, the selected group, big.bin, leaves the results: 12 files
        // and 15520 - 10000 = 5520 bytes remain.
        window_->removeFromResults(); // big.bin
        QCOMPARE(window_->groupsModel().rowCount(), 5);
        QVERIFY(existsAt(tree_->path("a/big.bin")) && existsAt(tree_->path("b/big.bin")));
        QCOMPARE(window_->statusText(), QStringLiteral("Found 12 files in 5 matching groups (%1).")
                                            .arg(qs(stringForFileSize(15520 - 10000))));

        selectGroupRows({0}); // photo.jpg, three files
        // A click on a file makes the files table current, so only that file leaves; photo.jpg
        // keeps two copies, 2000 bytes, shown as 1.95kb.
        clickFileRow(rowOfPath(tree_->path("a/photo.jpg")));
        window_->removeFromResults();
        QCOMPARE(window_->groupsModel().index(0, 0).data().toString(),
                 QStringLiteral("2 like 'photo.jpg' (1.95kb)"));
        QCOMPARE(window_->filesModel().rowCount(), 2); // the group is still selected
        QCOMPARE(rowOfPath(tree_->path("a/photo.jpg")), -1);
        clickFileRow(0);
        // Removing one of the last two leaves a single file, which is no group, so the group goes:
        // four remain, both in the table and in the search controller.
        window_->removeFromResults(); // one file left: the group goes
        QCOMPARE(window_->groupsModel().rowCount(), 4);
        QCOMPARE(window_->searchController()->groupCount(), 4u);
        // Every photo is still on disk, because Remove from Results touches only the window.
        for (const char* path : {"a/photo.jpg", "b/photo.jpg", "c/photo.jpg"})
            QVERIFY(existsAt(tree_->path(path)));
    }

    // A key sequence that two actions of one window share does nothing at all.
    void noTwoActionsOfAWindowShareAShortcut() {
        openWindow();
        QCOMPARE(shortcutClashes(window_), QStringList());
        // The setup window, built with a recording launcher, is checked the same way.
        TWRecordingLauncher launcher;
        TWMainWindowController main(launcher);
        QCOMPARE(shortcutClashes(main.mainWindow()), QStringList());
        // The check finds a clash where there is one.
        auto* twin = new QAction(QStringLiteral("Twin"), window_);
        // A new action on the window with Ctrl+C clashes with Copy. The clash is reported as the
        // sequence followed by the action texts.
        twin->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(shortcutClashes(window_), QStringList{QStringLiteral("Ctrl+C: Copy, Twin")});
    }

    void titleCountsThePlaces() {
        TWSearchParams params;
        TWResultsWindowController window({tree_->path("a"), tree_->path("b")}, params,
                                         *folderTrash_, TWQtMainThread::instance());
        // No search is started. With two start paths, the title counts them instead of naming one.
        QCOMPARE(window.windowTitle(), QStringLiteral("Searching 2 places"));
    }
};

int main(int argc, char** argv) {
    TWResultsWindowTest test;
    // Runs the one test object through runResultsTest, which sets up the isolated environment
    // first.
    return runResultsTest(test, argc, argv);
}

#include "TWResultsWindowTest.moc"
