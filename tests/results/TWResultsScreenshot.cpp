// Opens a results window on the folders given and saves a picture of it:
//   results_screenshot OUTPUT.png FOLDER...
// waits for the search to end, selects the first groups and one of their files;
//   results_screenshot --searching OUTPUT.png FOLDER...
// shows the window as it looks during a contents pass (status line and progress bar set as
// the search would set them), without searching.
#include "engine/TWSearchSettings.h"
#include "engine/TWStatusText.h"
#include "platform/TWTrash.h"
#include "results/TWFileCommands.h"
#include "results/TWKindIconProvider.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TWKindIconProvider::installIconThemeFallback();
    bool searching = argc > 1 && std::strcmp(argv[1], "--searching") == 0;
    int first = searching ? 2 : 1;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: results_screenshot [--searching] OUTPUT.png FOLDER...\n");
        return 2;
    }
    QString output = QString::fromLocal8Bit(argv[first]);
    std::vector<std::string> folders(argv + first + 1, argv + argc);
    TWSearchParams params;
    params[TWParamKey::kNamesMatch] = TWParamKey::kExact;
    params[TWParamKey::kSizesMatch] = 1;
    TWResultsWindowController window(folders, params, TWFreedesktopTrash::standard(),
                                     TWQtMainThread::instance());
    window.resize(1040, 640);
    window.show();
    int status = 1;
    auto save = [&] {
        QTimer::singleShot(500, &window, [&] {
            status = window.grab().save(output) ? 0 : 1;
            QApplication::quit();
        });
    };
    if (searching) {
        window.searchDidStart();
        window.setStatusFieldText(
            {TWStatusFormat::kCheckingFile, {std::int64_t(4120), std::int64_t(9873)}});
        window.setContentsProgress(std::uint64_t(2071) << 20, std::uint64_t(4935) << 20);
        save();
    } else {
        QObject::connect(&window, &TWResultsWindowController::searchEnded, &window, [&] {
            QTableView* groups = window.groupsTable();
            int shown = std::min(4, groups->model()->rowCount());
            if (shown > 0)
                groups->selectionModel()->select(
                    QItemSelection(groups->model()->index(0, 0),
                                   groups->model()->index(shown - 1, 0)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (window.filesTable()->model()->rowCount() > 1)
                window.fileCommands().selectRows({1});
            save();
        });
        window.startSearch();
    }
    QTimer::singleShot(30000, &application, &QApplication::quit);
    QApplication::exec();
    return status;
}
