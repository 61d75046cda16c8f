// The results window with reference folders, Select by Rule and saved results.
#include "TWResultsTestSupport.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "engine/TWSearchSettings.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWKeepRuleDialog.h"
#include "results/TWQtMainThread.h"
#include "results/TWReferenceMark.h"
#include "results/TWResultsWindowController.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <map>
#include <memory>
#include <set>

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

} // namespace

// Two groups of copies, searched by contents in "photos" with "library" as the reference
// folder (outside "photos", so searched as well):
//   a.jpg:  photos/a.jpg (modified 1000), photos/old/a.jpg (500), library/a.jpg (3000)
//   b.txt:  photos/b.txt (2000), photos/b copy.txt (4000)
class TWResultsKeepTest : public QObject {
    Q_OBJECT

private:
    // Recreated in init for each test.
    std::unique_ptr<TWFixtureTree> tree_;
    std::unique_ptr<TWFolderTrash> trash_;
    // Made by openWindow, deleted in cleanup, and null in tests that never open it.
    TWResultsWindowController* window_ = nullptr;

    // The absolute path of a path relative to the fixture tree's root.
    std::string at(const std::string& relative) const { return tree_->path(relative); }

    void openWindow() {
        // Contents match with an empty value, and "library" as the only reference folder. Only
        // "photos" is passed as a search root.
        TWSearchParams params{{TWParamKey::kContentsMatch, ""},
                              {TWParamKey::kReferenceFolders, TWParamValue::List{at("library")}}};
        window_ = new TWResultsWindowController({at("photos")}, params, *trash_,
                                                TWQtMainThread::instance());
        window_->resize(900, 600);
        window_->show();
        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        // The spy exists before startSearch, and the search is given up to 20000 ms.
        QVERIFY(ended.wait(20000));
        window_->groupsTable()->selectAll();
        // Five rows, three copies of a.jpg and two of b.txt, show that library/a.jpg was searched
        // although it lies outside photos.
        QCOMPARE(window_->filesModel().rowCount(), 5);
    }

    // A set, so the comparisons ignore the order in which rows were selected.
    std::set<std::string> selectedPaths() const {
        std::set<std::string> paths;
        // These are the rows that the file commands would act on, mapped to their nodes' absolute
        // paths.
        for (int row : window_->fileCommands().selectedRows())
            paths.insert(window_->filesModel().nodeAtRow(row)->absolutePath());
        return paths;
    }
    // Returns -1 when no row holds that path.
    int rowOf(const std::string& path) const {
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            if (window_->filesModel().nodeAtRow(row)->absolutePath() == path)
                return row;
        return -1;
    }
    // Looks up an action by object name. It is null if the window has no such action.
    QAction* item(const char* name) const { return window_->findChild<QAction*>(name); }

    // Runs Select by Rule with these rules through its dialog.
    void selectByRuleThroughTheDialog(const char* rules) {
        // selectByRule opens the dialog as a child of the window and does not select anything by
        // itself.
        window_->selectByRule();
        auto* dialog = window_->findChild<TWKeepRuleDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // The parse result's rules are dereferenced, so every rule text passed in must parse.
        dialog->setRules(*TWKeepRules::parse(rules).rules);
        dialog->selectButton()->click();
        // QTRY_VERIFY runs the event loop until no dialog child is left, which also covers a
        // deletion that happens later.
        QTRY_VERIFY(!window_->findChild<TWKeepRuleDialog*>());
    }

private slots:
    void init() {
        tree_ = std::make_unique<TWFixtureTree>();
        // Times are offsets from one base, and only their order matters: old/a.jpg 500 < a.jpg
        // 1000 < b.txt 2000 < library/a.jpg 3000 < b copy.txt 4000.
        const struct {
            const char* path;
            const char* contents;
            std::int64_t modified;
        } files[] = {
            {"photos/a.jpg", "picture A", 1000},   {"photos/old/a.jpg", "picture A", 500},
            {"library/a.jpg", "picture A", 3000},  {"photos/b.txt", "text B", 2000},
            {"photos/b copy.txt", "text B", 4000},
        };
        for (const auto& file : files) {
            tree_->file(file.path, file.contents);
            tree_->setModified(file.path, 1700000000 + file.modified);
        }
        // The trash uses a folder in the fixture tree and counts its moves, which a later test
        // reads as trash_->moves.
        trash_ = std::make_unique<TWFolderTrash>(at("trash"));
        // Rules saved by an earlier test would change the dialog's starting rules and the value
        // that is checked as remembered.
        QSettings().remove(QLatin1String(TWResultsWindowController::kKeepRulesKey));
    }
    void cleanup() {
        // The window was built with *trash_, so it is deleted before the trash and the tree.
        delete window_;
        window_ = nullptr;
        trash_.reset();
        tree_.reset();
    }

    void referenceFilesCarryAMarkAndAreNeverSelected() {
        openWindow();
        const int reference = rowOf(at("library/a.jpg"));
        const int other = rowOf(at("photos/a.jpg"));
        QVERIFY(reference >= 0 && other >= 0);
        const TWFilesTableModel& model = window_->filesModel();
        const int folder = TWFilesTableModel::parentPathComponentColumn;
        // Only the reference row gets a font, an italic one. Other rows leave the font role unset.
        QVERIFY(model.index(reference, 0).data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(!model.index(other, 0).data(Qt::FontRole).isValid());
        // Likewise, only the reference row has an icon in the folder column.
        QVERIFY(!model.index(reference, folder).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.index(other, folder).data(Qt::DecorationRole).isValid());
        QVERIFY(model.index(reference, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(TWReferenceMark::toolTip()));

        // The newest copy of a.jpg is the reference file: Select Newest selects none there.
        window_->selectNewest();
        // Group a's newest file is library/a.jpg (3000), a reference file, so nothing in that
        // group is selected. Group b's newest is b copy.txt (4000).
        QCOMPARE(selectedPaths(), (std::set<std::string>{at("photos/b copy.txt")}));
        window_->invertSelection();
        // Inverting skips library/a.jpg: it is selected neither before nor after.
        QCOMPARE(selectedPaths(), (std::set<std::string>{at("photos/a.jpg"), at("photos/old/a.jpg"),
                                                         at("photos/b.txt")}));
        window_->selectOldest();
        // The oldest files are old/a.jpg (500) and b.txt (2000).
        QCOMPARE(selectedPaths(),
                 (std::set<std::string>{at("photos/old/a.jpg"), at("photos/b.txt")}));
    }

    void moveToTrashRefusesASelectionWithAReferenceFile() {
        openWindow();
        // Selected by hand (a click, then the reference row too): no command ever would.
        QRect cell = window_->filesTable()->visualRect(
            window_->filesModel().index(rowOf(at("photos/a.jpg")), 1));
        // A real click on a column-1 cell makes photos/a.jpg the only selection. Then the
        // selection model adds the whole reference row, which no command would select.
        QTest::mouseClick(window_->filesTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cell.center());
        window_->filesTable()->selectionModel()->select(
            window_->filesModel().index(rowOf(at("library/a.jpg")), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Two paths are selected, one of them the reference file.
        QCOMPARE(selectedPaths().size(), 2u);

        QSignalSpy finished(window_, &TWResultsWindowController::trashCommandFinished);
        window_->moveFilesToTrash();
        // The signal may already have been sent inside moveFilesToTrash, so a count of 1 is
        // accepted before any wait.
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        QMessageBox* alert = openMessageBox(window_);
        QVERIFY(alert);
        QVERIFY(alert->text().contains(QStringLiteral("in reference folders")));
        alert->close();
        // Nothing moved at all, not even the selected file that is not a reference: the whole
        // command is refused.
        QCOMPARE(trash_->moves, 0);
        QVERIFY(QFile::exists(qs(at("library/a.jpg"))));
        QVERIFY(QFile::exists(qs(at("photos/a.jpg"))));
    }

    void selectByRuleKeepsOneFileAGroupAndSelectsTheRest_data() {
        // Each row gives a rules text and the relative paths that should end up kept.
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("kept");
        // The reference copy of a.jpg is kept whatever the rules.
        QTest::newRow("oldest") << QStringLiteral("oldest")
                                << QStringList{QStringLiteral("library/a.jpg"),
                                               QStringLiteral("photos/b.txt")};
        // b copy.txt (4000) is the newest of group b. In group a the reference copy is kept,
        // though it is also the newest.
        QTest::newRow("newest") << QStringLiteral("newest")
                                << QStringList{QStringLiteral("library/a.jpg"),
                                               QStringLiteral("photos/b copy.txt")};
        // Only b copy.txt matches *copy*, so shortest-path never has to choose in group b. Group a
        // again keeps its reference copy.
        QTest::newRow("path, then shortest")
            << QStringLiteral("path=*copy*,shortest-path")
            << QStringList{QStringLiteral("library/a.jpg"), QStringLiteral("photos/b copy.txt")};
    }
    void selectByRuleKeepsOneFileAGroupAndSelectsTheRest() {
        QFETCH(QString, rules);
        QFETCH(QStringList, kept);
        openWindow();
        // Select by Rule is enabled once the search has filled the window.
        QVERIFY(window_->validateMenuItem(item("actionSelectByRule")));
        // The QString rules are passed to the dialog helper as UTF-8 bytes.
        selectByRuleThroughTheDialog(rules.toUtf8().constData());

        std::set<std::string> expectedKept, expectedSelected;
        for (const QString& path : kept)
            expectedKept.insert(at(path.toStdString()));
        // Every file that is not kept is expected to be selected, except the reference file, which
        // is never selected. For "oldest" that is photos/a.jpg, photos/old/a.jpg and photos/b
        // copy.txt.
        for (const char* path : {"photos/a.jpg", "photos/old/a.jpg", "library/a.jpg",
                                 "photos/b.txt", "photos/b copy.txt"})
            if (!expectedKept.contains(at(path)) && std::string(path) != "library/a.jpg")
                expectedSelected.insert(at(path));
        QCOMPARE(selectedPaths(), expectedSelected);
        std::set<std::string> keptNow;
        // keptFiles are the files that the window marks as kept, one for each group.
        for (const TWFileSystemPath* node : window_->keptFiles())
            keptNow.insert(node->absolutePath());
        QCOMPARE(keptNow, expectedKept);
        // Ready for Move to Trash, and the rules are remembered for next time.
        QCOMPARE(window_->currentTable(), TWResultsWindowController::Table::files);
        QVERIFY(window_->validateMenuItem(item("actionMoveToTrash")));
        // The rules are stored under kKeepRulesKey exactly as they were given.
        QCOMPARE(
            QSettings().value(QLatin1String(TWResultsWindowController::kKeepRulesKey)).toString(),
            rules);
    }

    void theDialogKeepsTheRulesInTheirOrder() {
        TWKeepRuleDialog dialog;
        // A dialog with no saved rules starts from these two rules.
        QCOMPARE(qs(dialog.rules().text()), QStringLiteral("first-start,shortest-path"));
        dialog.setRules(*TWKeepRules::parse("largest,path=*/Originals/*,oldest").rules);
        QCOMPARE(qs(dialog.rules().text()), QStringLiteral("largest,path=*/Originals/*,oldest"));
        // The pattern field shows the pattern of the path rule.
        QCOMPARE(dialog.patternField()->text(), QStringLiteral("*/Originals/*"));
        // The second rule moves to the top.
        dialog.ruleList()->setCurrentRow(1);
        // -1 moves the current rule up one place, to row 0.
        dialog.moveCurrentRule(-1);
        QCOMPARE(qs(dialog.rules().text()), QStringLiteral("path=*/Originals/*,largest,oldest"));
        // A checked path rule without a pattern cannot be used.
        dialog.patternField()->clear();
        // The path rule, now at row 0, is still checked but has no pattern, so Select is disabled.
        QVERIFY(!dialog.selectButton()->isEnabled());
        // Unchecking that rule drops it from rules() and enables Select again.
        dialog.ruleList()->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(dialog.selectButton()->isEnabled());
        QCOMPARE(qs(dialog.rules().text()), QStringLiteral("largest,oldest"));
    }

    void savedResultsOpenAgainWithTheirMarks() {
        openWindow();
        selectByRuleThroughTheDialog("oldest");
        // A file name with a space in it.
        const std::string file = at("saved results.json");
        // The chooser answers only the save request. Any other kind gets an empty string, as if
        // the user had cancelled.
        window_->setFileChooser([&](QWidget*, TWResultsFileCommands::Kind kind, const QString&) {
            const bool forSaving = kind == TWResultsFileCommands::Kind::saveResults;
            return forSaving ? QFile::decodeName(QByteArray::fromStdString(file)) : QString();
        });
        QVERIFY(window_->validateMenuItem(item("actionSaveResults")));
        item("actionSaveResults")->trigger();
        // The file exists right after trigger returns.
        QVERIFY(QFile::exists(qs(file)));

        // Meanwhile a copy of b.txt changes: its group is left with one file and goes.
        QTest::qWait(20);
        QVERIFY(editInPlaceKeepingTime(at("photos/b copy.txt")));
        // The loaded results are moved into the new window, which then does not depend on window_.
        TWSavedResultsLoading loading = loadSavedResults(file);
        QVERIFY(loading.has_value());
        TWResultsWindowController reopened(std::move(*loading), file, *trash_,
                                           TWQtMainThread::instance());
        // The title is the file name followed by "(saved results)".
        QCOMPARE(reopened.windowTitle(), QStringLiteral("saved results.json (saved results)"));
        // Only group a is left, with its three files.
        QCOMPARE(reopened.groupsModel().rowCount(), 1);
        QVERIFY(
            reopened.statusText().startsWith(QStringLiteral("Found 3 files in 1 matching group ")));
        QVERIFY(reopened.statusText().contains(QStringLiteral("left out")));
        reopened.groupsTable()->selectAll();
        std::set<std::string> references, kept;
        for (int row = 0; row < reopened.filesModel().rowCount(); ++row) {
            TWFileSystemPath* node = reopened.filesModel().nodeAtRow(row);
            if (node->isReference())
                references.insert(node->absolutePath());
        }
        for (const TWFileSystemPath* node : reopened.keptFiles())
            kept.insert(node->absolutePath());
        // library/a.jpg is both the only reference file and the only kept file left. b.txt's kept
        // mark went with its group.
        QCOMPARE(references, std::set<std::string>{at("library/a.jpg")});
        QCOMPARE(kept, std::set<std::string>{at("library/a.jpg")});
        // Its search is the saved one: Search Again runs it anew.
        QCOMPARE(reopened.searchController()->referenceFolders().folders(),
                 std::vector<std::string>{at("library")});
        // A reopened window can be saved again.
        QVERIFY(reopened.validateMenuItem(reopened.findChild<QAction*>("actionSaveResults")));
    }

    void exportedCsvListsEveryFileWithItsMarks() {
        openWindow();
        selectByRuleThroughTheDialog("oldest");
        const std::string file = at("exported.csv");
        // Records the folder and name that the chooser was offered.
        QString suggested;
        window_->setFileChooser(
            [&](QWidget*, TWResultsFileCommands::Kind kind, const QString& where) {
                suggested = where;
                return kind == TWResultsFileCommands::Kind::exportCsv
                           ? QFile::decodeName(QByteArray::fromStdString(file))
                           : QString();
            });
        QVERIFY(window_->validateMenuItem(item("actionExportCsv")));
        item("actionExportCsv")->trigger();
        // Named after the searched folder, in the home folder.
        QCOMPARE(suggested, QDir::home().filePath(QStringLiteral("Duplicates in photos.csv")));

        QFile exported(qs(file));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Lines end in CRLF. SkipEmptyParts drops the empty piece after the last one.
        const QStringList lines =
            QString::fromUtf8(exported.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A header plus one line for each file: 1 + 5 = 6.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.front(),
                 QStringLiteral("group,path,size,modified,created,kept,reference,trashed"));
        // Each row: its group, its path, and the marks the window shows.
        std::map<std::string, std::pair<QString, QString>> marks; // path: kept, reference
        std::set<QString> groups;
        for (const QString& line : lines.mid(1)) {
            // A plain comma split works only because no fixture path contains a comma.
            const QStringList cells = line.split(QLatin1Char(','));
            QCOMPARE(cells.size(), 8);
            groups.insert(cells[0]);
            QString path = cells[1];
            QVERIFY(path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')));
            // mid(1, size - 2) strips the quotes around the path.
            marks[path.mid(1, path.size() - 2).toStdString()] = {cells[5], cells[6]};
        }
        // Two distinct values in the group column, one for each group.
        QCOMPARE(groups.size(), std::size_t(2));
        const std::pair<QString, QString> keptReference{QStringLiteral("yes"),
                                                        QStringLiteral("yes")};
        // operator[] inserts an empty pair for a path that is missing, so that case fails the
        // compare.
        QCOMPARE(marks[at("library/a.jpg")], keptReference);
        QCOMPARE(marks[at("photos/a.jpg")].first, QStringLiteral("no"));
        // "oldest" keeps b.txt (2000).
        QCOMPARE(marks[at("photos/b.txt")].first, QStringLiteral("yes"));
        // b copy.txt is neither kept nor in a reference folder.
        QCOMPARE(marks[at("photos/b copy.txt")],
                 std::make_pair(QStringLiteral("no"), QStringLiteral("no")));
    }

    void openAndSaveAskForAFileAndSayWhatFailed() {
        openWindow();
        // Open Results does not open anything in this window. It sends openResultsRequested with
        // the chosen path.
        QSignalSpy requested(window_, &TWResultsWindowController::openResultsRequested);
        window_->setFileChooser([&](QWidget*, TWResultsFileCommands::Kind kind, const QString&) {
            const bool forSaving = kind == TWResultsFileCommands::Kind::saveResults;
            // "missing folder" is never created, so writing r.json there fails.
            return forSaving ? qs(at("missing folder/r.json")) : qs(at("some.json"));
        });
        item("actionOpenResults")->trigger();
        QCOMPARE(requested.count(), 1);
        // The first argument of the first emission is the path the chooser returned.
        QCOMPARE(requested.front().front().toString(), qs(at("some.json")));
        item("actionSaveResults")->trigger();
        QMessageBox* alert = openMessageBox(window_);
        QVERIFY(alert);
        // The failure is reported in an alert rather than ignored.
        QVERIFY(alert->text().startsWith(QStringLiteral("Couldn't save the results to")));
        alert->close();
    }
};

int main(int argc, char** argv) {
    TWResultsKeepTest test;
    return runResultsTest(test, argc, argv);
}

#include "TWResultsKeepTest.moc"
