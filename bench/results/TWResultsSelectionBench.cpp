// Times the results window on a large result, as a person would use it: the window is opened
// on GROUPS groups of FILES files each (200,000 of 5 by default: a million files), every group
// is selected, and then each command runs on the real window, followed by the repaint and
// whatever else it sets off in the event loop:
//   results_selection_bench [--groups=N] [--files=N] [--runs=N] [--on-disk] [--only=TEXT]
// Without --on-disk the nodes name paths that do not exist (the commands never need the
// files); with it the files exist, empty, in a temporary folder, with distinct dates. Prints
// for each command the median and the worst of the runs in milliseconds, how long opening
// the window and filling both tables took, and the window's memory (resident set growth).
// --only runs just the commands whose description contains TEXT (to profile one of them).
#include "engine/TWSearchController.h"
#include "platform/TWTrash.h"
#include "results/TWFileCommands.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "results/TWRowSelectionModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Never moves anything: the bench does not trash.
class NoTrash final : public TWTrash {
public:
    TWTrashOutcome moveToTrash(const std::string&) override { return {}; }
    TWTrashOutcome moveToTrashAt(const TWTrashItem&) override { return {}; }
    bool isInsideTrash(const std::string&) const override { return false; }
    std::string homeTrashFilesFolder() const override { return "/nonexistent"; }
};

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

std::vector<TWDuplicateGroupRef> makeGroups(int groupCount, int filesPerGroup,
                                            const std::string& root, bool onDisk) {
    std::vector<TWDuplicateGroupRef> groups;
    groups.reserve(static_cast<std::size_t>(groupCount));
    for (int g = 0; g < groupCount; ++g) {
        std::string folder = root + "/" + std::to_string(g);
        if (onDisk)
            ::mkdir(folder.c_str(), 0755);
        TWDuplicateGroupRef group;
        for (int m = 0; m < filesPerGroup; ++m) {
            std::string path = folder + "/IMG_" + std::to_string(m) + ".jpg";
            if (onDisk) {
                int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    timespec times[2] = {{0, UTIME_OMIT},
                                         {1600000000 + (g * 7 + m * 13) % 1000, 0}};
                    ::futimens(fd, times);
                    ::close(fd);
                }
            }
            auto node = TWFileSystemPath::initWithAbsolutePath(path);
            if (!group)
                group = TWDuplicateGroup::groupWithNode(node);
            else
                group->addNode(node);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

int option(int argc, char** argv, const char* name, int fallback) {
    std::string prefix = std::string(name) + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return std::atoi(argv[i] + prefix.size());
    return fallback;
}

void report(const char* what, std::vector<qint64> samples) {
    std::sort(samples.begin(), samples.end());
    std::printf("%-44s median %6lld ms   worst %6lld ms\n", what,
                static_cast<long long>(samples[samples.size() / 2]),
                static_cast<long long>(samples.back()));
}

// Lets every event that the last step posted run, repaints included.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int groupCount = option(argc, argv, "--groups", 200000);
    int filesPerGroup = option(argc, argv, "--files", 5);
    int runs = option(argc, argv, "--runs", 5);
    bool onDisk = false;
    for (int i = 1; i < argc; ++i)
        onDisk = onDisk || std::strcmp(argv[i], "--on-disk") == 0;
    QTemporaryDir folder;
    std::string root = onDisk ? folder.path().toStdString() : "/nonexistent/twinfind-bench";

    QElapsedTimer timer;
    timer.start();
    std::vector<TWDuplicateGroupRef> groups = makeGroups(groupCount, filesPerGroup, root, onDisk);
    std::printf("%d files in %d groups%s, made in %lld ms\n", groupCount * filesPerGroup,
                groupCount, onDisk ? " on disk" : "", static_cast<long long>(timer.elapsed()));

    NoTrash trash;
    TWQtMainThread::instance();
    settle();
    long before = residentKilobytes();

    // Opening: the window, its search's groups published, every group selected, drawn.
    timer.start();
    TWResultsWindowController window({}, TWSearchParams(), trash, TWQtMainThread::instance());
    window.resize(1000, 760);
    window.show();
    window.searchController()->setAllGroups(groups);
    window.searchDidEnd();
    window.searchController()->setFinishedSearch(true); // as the search's end leaves it
    QTableView* groupsTable = window.groupsTable();
    groupsTable->selectAll();
    settle();
    qint64 opened = timer.elapsed();
    QTableView* files = window.filesTable();
    long after = residentKilobytes();
    std::printf("open the window, select every group    %6lld ms (%d rows in the files table)\n",
                static_cast<long long>(opened), files->model()->rowCount());
    std::printf("window memory: %.1f MiB (resident %.1f MiB before the window, %.1f MiB after)\n",
                (after - before) / 1024.0, before / 1024.0, after / 1024.0);

    TWRowSelectionModel& selection = window.filesSelection();
    std::string only;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--only=", 7) == 0)
            only = argv[i] + 7;
    auto measure = [&](const char* what, const std::function<void()>& before,
                       const std::function<void()>& command) {
        if (!only.empty() && std::string(what).find(only) == std::string::npos)
            return;
        std::vector<qint64> samples;
        for (int run = 0; run < runs; ++run) {
            before();
            settle();
            timer.start();
            command();
            files->viewport()->repaint();
            settle();
            samples.push_back(timer.elapsed());
        }
        report(what, samples);
    };
    auto nothing = [] {};
    auto newest = [&] { window.selectNewest(); };
    auto all = [&] { files->selectAll(); };
    auto rowCentre = [&](int row) {
        return files->visualRect(files->model()->index(row, 1)).center();
    };

    measure(
        "select newest (from none)", [&] { window.fileCommands().selectRows({}); }, newest);
    measure("select newest (from all)", all, newest);
    measure("invert (from newest)", newest, [&] { window.invertSelection(); });
    measure("select all (from newest)", newest, all);
    measure("click a row (from newest)", newest,
            [&] { QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, rowCentre(7)); });
    measure("ctrl-click a row (from newest)", newest, [&] {
        QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(7));
    });
    measure("shift-click a row (from newest)", newest, [&] {
        QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(20));
    });
    measure("repaint (newest selected)", newest, nothing);
    measure("scroll a page (newest selected)", newest, [&] {
        QScrollBar* bar = files->verticalScrollBar();
        bar->setValue(bar->value() + bar->pageStep());
    });
    measure("scroll to the end (newest selected)", newest, [&] {
        QScrollBar* bar = files->verticalScrollBar();
        bar->setValue(bar->value() == bar->maximum() ? 0 : bar->maximum());
    });
    measure("selected rows (all selected)", all, [&] { (void)selection.selectedRowList(); });
    measure("select every group again", nothing, [&] {
        groupsTable->clearSelection();
        groupsTable->selectAll();
    });

    // Sorting and filtering: each a click or a key press of its own.
    measure("sort the files by size (either way)", nothing,
            [&] { window.sortFilesByColumn(TWFilesTableModel::sizeStringColumn); });
    auto groupsBy = [&](int order) {
        return [&window, order] {
            window.findChild<QAction*>(QStringLiteral("actionSortGroupsBy%1").arg(order))
                ->trigger();
        };
    };
    measure("sort the groups by name (from size)", groupsBy(0), groupsBy(2));
    measure("sort the groups by size (from name)", groupsBy(2), groupsBy(0));
    // A filter of a large result runs in slices between which the event loop runs: what the
    // user waits for is the longest turn of the event loop, and the rows change at the end.
    TWGroupsTableModel& groupsModel = window.groupsModel();
    auto measureFilter = [&](const char* what, const QString& from, const QString& to) {
        if (!only.empty() && std::string(what).find(only) == std::string::npos)
            return;
        std::vector<qint64> longest, total;
        for (int run = 0; run < runs; ++run) {
            window.filterField()->setText(from);
            while (groupsModel.isFiltering())
                QApplication::processEvents();
            settle();
            QElapsedTimer turn;
            timer.start();
            turn.start();
            window.filterField()->setText(to);
            qint64 longestTurn = turn.elapsed();
            while (groupsModel.isFiltering()) {
                turn.restart();
                QApplication::processEvents();
                longestTurn = std::max(longestTurn, turn.elapsed());
            }
            turn.restart();
            files->viewport()->repaint();
            settle();
            longest.push_back(std::max(longestTurn, turn.elapsed()));
            total.push_back(timer.elapsed());
        }
        report((std::string(what) + ": longest turn").c_str(), longest);
        report((std::string(what) + ": rows shown").c_str(), total);
    };
    measureFilter("filter: type a letter", QString(), QStringLiteral("7"));
    measureFilter("filter: a second letter", QStringLiteral("7"), QStringLiteral("77"));
    measureFilter("filter: clear it", QStringLiteral("77"), QString());
    return 0;
}
