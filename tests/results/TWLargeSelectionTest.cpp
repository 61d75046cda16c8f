/*
 * Checks that the row selection model selects the rows Qt's own selection model would, and that
 * the selection commands stay correct and fast on a very large table. TwinTables shows one
 * standard model in two views, one with Qt's default selection model and one with
 * TWRowSelectionModel; each scripted step is played on both, and the selected rows and current row
 * are compared after every step. setRowsInvertAndClear calls the model directly and counts its
 * selectionChanged signals. The large test fills a files model with 20,000 groups of five made-up
 * paths and checks each command's rows while timing it against a two-second limit.
 */
#include "TWResultsTestSupport.h"
#include "model/TWGroupOfGroups.h"
#include "results/TWFileCommands.h"
#include "results/TWFilesTableModel.h"
#include "results/TWKindIconProvider.h"
#include "results/TWRowSelectionModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

// Nodes for paths that need not exist: the selection commands must not depend on files.
void fillGroups(TWGroupOfGroups& groups, int groupCount, int filesPerGroup) {
    // Group g gets the paths "g/0.jpg" up to "g/(filesPerGroup-1).jpg": the first path founds the
    // group and the rest are added to it. With five files per group, the test below expects group
    // g at rows 5g to 5g+4.
    for (int g = 0; g < groupCount; ++g) {
        std::string folder = "/nonexistent/twinfind-large/" + std::to_string(g) + "/";
        auto group = TWDuplicateGroup::groupWithNode(
            TWFileSystemPath::initWithAbsolutePath(folder + "0.jpg"));
        for (int m = 1; m < filesPerGroup; ++m)
            group->addNode(
                TWFileSystemPath::initWithAbsolutePath(folder + std::to_string(m) + ".jpg"));
        groups.addGroup(group);
    }
}

// A table of 30 rows shown twice, once with Qt's own selection model and once with the
// row selection model, so that one gesture can be played on both.
struct TwinTables {
    // 30 rows and 3 columns; every gesture aims at the centre of a column-1 cell.
    QStandardItemModel model{30, 3};
    QTableView plain, rows;
    TWRowSelectionModel* selection = nullptr;

    TwinTables() {
        for (QTableView* view : {&plain, &rows}) {
            view->setModel(&model);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->resize(300, 900);
            view->show();
        }
        // setModel gave rows a default selection model; it is deleted here because
        // setSelectionModel does not delete the model it replaces.
        delete rows.selectionModel();
        selection = new TWRowSelectionModel(&model, &rows);
        rows.setSelectionModel(selection);
    }

    // selectedIndexes lists every selected cell, so each row appears once per column; the set
    // removes those repeats and returns the rows in ascending order.
    static std::vector<int> selectedRowsOf(const QTableView& view) {
        std::set<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            rows.insert(index.row());
        return {rows.begin(), rows.end()};
    }

    // Steps: "click R", "ctrl R", "shift R", "right R" (clicks on row R), "key K" with K one
    // of down, up, shift-down, shift-up, ctrl-down, ctrl-space, ctrl-a, and "drag A B" or
    // "ctrl-drag A B" (press on row A, move to row B, release).
    void play(QTableView& view, const QString& step) {
        QStringList words = step.split(QLatin1Char(' '));
        // Returns the centre of row's cell in column 1, in viewport coordinates.
        auto at = [&](int row) { return view.visualRect(model.index(row, 1)).center(); };
        QWidget* viewport = view.viewport();
        const QString& verb = words[0];
        if (verb == QLatin1String("click") || verb == QLatin1String("ctrl") ||
            verb == QLatin1String("shift") || verb == QLatin1String("right")) {
            Qt::KeyboardModifiers modifiers = verb == QLatin1String("ctrl")    ? Qt::ControlModifier
                                              : verb == QLatin1String("shift") ? Qt::ShiftModifier
                                                                               : Qt::NoModifier;
            Qt::MouseButton button =
                verb == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton;
            // Shift and ctrl carry modifiers on a left click, and right is a plain right-button
            // click.
            QTest::mouseClick(viewport, button, modifiers, at(words[1].toInt()));
        } else if (verb == QLatin1String("key")) {
            static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
                {QStringLiteral("down"), {Qt::Key_Down, Qt::NoModifier}},
                {QStringLiteral("up"), {Qt::Key_Up, Qt::NoModifier}},
                {QStringLiteral("shift-down"), {Qt::Key_Down, Qt::ShiftModifier}},
                {QStringLiteral("shift-up"), {Qt::Key_Up, Qt::ShiftModifier}},
                {QStringLiteral("ctrl-down"), {Qt::Key_Down, Qt::ControlModifier}},
                {QStringLiteral("ctrl-space"), {Qt::Key_Space, Qt::ControlModifier}},
                {QStringLiteral("ctrl-a"), {Qt::Key_A, Qt::ControlModifier}},
            };
            auto [key, modifiers] = keys.value(words[1]);
            QTest::keyClick(&view, key, modifiers);
        } else if (verb == QLatin1String("drag") || verb == QLatin1String("ctrl-drag")) {
            Qt::KeyboardModifiers modifiers =
                verb == QLatin1String("drag") ? Qt::NoModifier : Qt::ControlModifier;
            QTest::mousePress(viewport, Qt::LeftButton, modifiers, at(words[1].toInt()));
            int from = words[1].toInt(), to = words[2].toInt();
            // Moves one row at a time with the left button held, so the view extends its selection
            // through each row as a real drag would: "drag 2 8" presses on row 2, moves over rows
            // 3 to 8, then releases on row 8.
            for (int row = from; row != to;) {
                row += to > from ? 1 : -1;
                QMouseEvent move(QEvent::MouseMove, at(row), viewport->mapToGlobal(at(row)),
                                 Qt::NoButton, Qt::LeftButton, modifiers);
                QApplication::sendEvent(viewport, &move);
            }
            QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, at(to));
        } else {
            // Stops the whole run on a step that is spelt wrong, rather than letting a row pass
            // without playing anything.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
};

} // namespace

// The row selection model answers every gesture as Qt's own selection model does.
class TWRowSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void gesturesSelectTheRowsQtSelects_data() {
        QTest::addColumn<QStringList>("steps");
        // Steps are split on ", ", so a step never holds a comma.
        auto steps = [](const char* text) {
            return QString::fromLatin1(text).split(QStringLiteral(", "));
        };
        QTest::newRow("click, then another") << steps("click 3, click 8");
        QTest::newRow("control clicks add and take away")
            << steps("click 3, ctrl 7, ctrl 12, ctrl 7, ctrl 3");
        QTest::newRow("shift click from the last click")
            << steps("click 4, shift 9, shift 2, ctrl 6, shift 11");
        QTest::newRow("keys extend and toggle")
            << steps("click 5, key shift-down, key shift-down, key shift-up, key ctrl-down, "
                     "key ctrl-down, key ctrl-space, key down");
        QTest::newRow("select all, then control clicks")
            << steps("click 1, key ctrl-a, ctrl 4, ctrl 20, ctrl 4");
        QTest::newRow("right click keeps a selection it falls in")
            << steps("click 2, shift 6, right 4, right 9");
        QTest::newRow("drag, then control drag over it")
            << steps("drag 2 8, ctrl-drag 10 5, ctrl-drag 14 12");
    }
    void gesturesSelectTheRowsQtSelects() {
        QFETCH(QStringList, steps);
        TwinTables tables;
        for (const QString& step : steps) {
            tables.play(tables.plain, step);
            tables.play(tables.rows, step);
            // Compared after every step, not just the last, so a difference that a later step
            // would hide is still caught; the current row is compared too because shift and
            // keyboard steps extend from it.
            QCOMPARE(tables.selection->selectedRowList(), TwinTables::selectedRowsOf(tables.plain));
            QCOMPARE(tables.rows.currentIndex().row(), tables.plain.currentIndex().row());
        }
    }

    void setRowsInvertAndClear() {
        TwinTables tables;
        QSignalSpy changed(tables.selection, &QItemSelectionModel::selectionChanged);
        tables.selection->setSelectedRows(std::vector<int>{1, 2, 3, 29});
        // Setting the same rows a second time emits no signal, so the count stays at 1.
        QCOMPARE(changed.count(), 1);
        tables.selection->setSelectedRows(std::vector<int>{1, 2, 3, 29});
        QCOMPARE(changed.count(), 1); // no change, no signal
        tables.selection->invertSelection();
        // Inverting rows 1, 2, 3 and 29 of 30 leaves 26 rows, row 0 among them.
        QCOMPARE(tables.selection->selectedRowCount(), 26);
        QVERIFY(!tables.selection->rowIsSelected(29) && tables.selection->rowIsSelected(0));
        tables.rows.clearSelection();
        QCOMPARE(tables.selection->selectedRowCount(), 0);
        QVERIFY(!tables.selection->hasSelection());
        // A reset of the model empties the selection without a signal.
        tables.selection->setSelectedRows(std::vector<int>{4});
        int before = changed.count();
        // clear() resets the model: the selection becomes empty, yet no selectionChanged is
        // emitted, so the signal count stays the same.
        tables.model.clear();
        QCOMPARE(changed.count(), before);
        QCOMPARE(tables.selection->selectedRowCount(), 0);
        QVERIFY(!tables.selection->hasSelection());
    }
};

// 100,000 files in 20,000 groups, every group selected: the selection commands give the
// right rows. The time limit only catches gross regressions (a command turning quadratic);
// the timings themselves are measured in bench/.
class TWLargeSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void selectionCommandsOnAHundredThousandRows() {
        TWFolderTrash trash(QDir::tempPath().toStdString() + "/twinfind-large-trash");
        TWKindIconProvider kinds;
        TWGroupOfGroups groups;
        TWFilesTableModel model(groups, trash, kinds);
        QTableView view;
        view.setModel(&model);
        // As in TwinTables, the default selection model is replaced by the row selection model
        // that TWFileCommands works on.
        delete view.selectionModel();
        auto* selection = new TWRowSelectionModel(&model, &view);
        view.setSelectionModel(selection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(800, 600);
        view.show();
        // The groups are filled between beginRefill and endRefill; the row count check after them
        // expects all 100,000 rows.
        model.beginRefill();
        fillGroups(groups, 20000, 5);
        model.endRefill();
        QCOMPARE(model.rowCount(), 100000);
        TWFileCommands commands(*selection, model, trash);

        QElapsedTimer timer;
        // Each command is timed together with a processEvents call, so the repaint it causes
        // counts against the two-second limit.
        auto timed = [&](const char* what, auto&& command) {
            timer.start();
            command();
            QCoreApplication::processEvents(); // the repaint belongs to the command
            qint64 elapsed = timer.elapsed();
            QVERIFY2(
                elapsed < 2000,
                qPrintable(QStringLiteral("%1 took %2 ms").arg(QLatin1String(what)).arg(elapsed)));
        };

        timed("select newest", [&] { commands.selectOnePerGroup(TWFileCommands::Choice::newest); });
        std::vector<int> newest = commands.selectedRows();
        QCOMPARE(newest.size(), std::size_t(20000));
        // These paths have no dates, so each group's first member is chosen: group 1 starts at row
        // 5.
        QCOMPARE(newest[1], 5); // no dates: the first member of every group
        QCOMPARE(commands.selectedRowCount(2), 2);
        // What Qt's view is told of the selection agrees for the rows it shows.
        QApplication::processEvents();
        // For the rows near the top, Qt's view reports as selected exactly the first row of each
        // group, every row divisible by 5.
        for (int row = 0; row < 40; ++row)
            QCOMPARE(view.selectionModel()->isSelected(model.index(row, 3)), row % 5 == 0);
        QVERIFY(view.selectionModel()->hasSelection());

        // Control clicks on the fragmented selection: one row off, one row on.
        timed("toggle off", [&] {
            // Row 5 is deselected and row 6 selected: the count stays at 20,000, and the sorted
            // rows begin 0, 6, 10.
            view.selectionModel()->select(model.index(5, 0),
                                          QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        });
        timed("toggle on", [&] {
            view.selectionModel()->select(model.index(6, 0),
                                          QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        });
        std::vector<int> toggled = commands.selectedRows();
        QCOMPARE(toggled.size(), std::size_t(20000));
        QCOMPARE(toggled[1], 6);
        QCOMPARE(toggled[2], 10);
        // The per-group selection is made again, so the invert below starts from one row in each
        // of the 20,000 groups.
        commands.selectOnePerGroup(TWFileCommands::Choice::newest);

        timed("invert", [&] { commands.invertSelection(); });
        std::vector<int> inverted = commands.selectedRows();
        // 100,000 - 20,000 = 80,000 rows, with row 5 now unselected and row 6 selected.
        QCOMPARE(inverted.size(), std::size_t(80000));
        QVERIFY(!std::binary_search(inverted.begin(), inverted.end(), 5));
        QVERIFY(std::binary_search(inverted.begin(), inverted.end(), 6));

        timed("invert back", [&] { commands.invertSelection(); });
        QCOMPARE(commands.selectedRows(), newest);

        timed("select all", [&] { view.selectAll(); });
        QCOMPARE(commands.selectedRows().size(), std::size_t(100000));

        // A click after a fragmented selection replaces it.
        timed("select newest again",
              [&] { commands.selectOnePerGroup(TWFileCommands::Choice::newest); });
        // A plain click replaces the 20,000 scattered rows with row 12 alone.
        timed("click", [&] {
            view.selectionModel()->select(model.index(12, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        });
        QCOMPARE(commands.selectedRows(), (std::vector<int>{12}));

        timed("select array", [&] {
            // The paths are given out of order, yet selectedRows returns them sorted as 7, 99999.
            commands.selectArray({groups.fsPathAtIndex(99999), groups.fsPathAtIndex(7)});
        });
        QCOMPARE(commands.selectedRows(), (std::vector<int>{7, 99999}));

        timed("invert from two", [&] { commands.invertSelection(); });
        // Inverting a selection of two rows leaves 100,000 - 2 = 99,998.
        QCOMPARE(commands.selectedRows().size(), std::size_t(99998));
    }
};

// Runs both test objects in one process through runResultsTests.
int main(int argc, char** argv) {
    TWRowSelectionTest rows;
    TWLargeSelectionTest large;
    return runResultsTests({&rows, &large}, argc, argv);
}

#include "TWLargeSelectionTest.moc"
