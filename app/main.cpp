#include "app/TWResultsLauncher.h"
#include "engine/TWSavedResults.h"
#include "model/TWDigestCache.h"
#include "options/TWCommandLine.h"
#include "platform/TWHomeFolder.h"
#include "platform/TWTrash.h"
#include "results/TWKindIconProvider.h"
#include "results/TWQtMainThread.h"
#include "setup/TWApplicationSetup.h"
#include "setup/TWMainWindowController.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The options are the command line's. Reading and output options are accepted so that a
// twinfind command line can be handed over as it is.
std::string applicationHelp() {
    return R"HELP(Usage: twinfind-gui [options] [FOLDER...]
Opens the main window with the folders as the places to look. Given any criterion or filter,
opens a results window for that search at once instead, on the home folder when no folder is
given.

)HELP" + commandLineOptionsHelp() +
           R"HELP(
The reading and output options, --keep, the actions and --save only matter to twinfind; here
they change nothing (Edit > Select by Rule..., Move to Trash and File > Save Results... do
their work), but for --cache (this run's searches use the digest cache, whatever the
preference says) and --cache-clear (the cache is emptied before the window opens). --load
opens a results window on saved results instead of the main window.
)HELP";
}

} // namespace

// twinfind-gui [FOLDER...] opens the main window, with the folders as start paths.
// twinfind-gui [criteria and filters] [FOLDER...] opens a results window for that search at
// once, as the command line would run it.
int main(int argc, char** argv) {
    // Help and version need no display; they are answered before Qt looks for one.
    {
        TWCommandLineResult early =
            parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (early && early->showHelp) {
            std::fputs(applicationHelp().c_str(), stdout);
            return 0;
        }
        if (early && early->showVersion) {
            std::puts("twinfind-gui " TWINFIND_VERSION);
            return 0;
        }
    }
    QApplication application(argc, argv);
    TWApplicationSetup::setIdentity();
    QApplication::setApplicationVersion(QStringLiteral(TWINFIND_VERSION));
    TWApplicationSetup::installTranslations();
    TWKindIconProvider::installIconThemeFallback();

    // QApplication has taken its own options out of argv; the rest are raw bytes.
    TWCommandLineResult parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "twinfind-gui: %s\n", parsed.error().c_str());
        return 2;
    }
    TWCommandLineOptions& options = *parsed;

    if (options.clearCache)
        TWDigestCache(TWDigestCache::defaultPath()).clear();
    TWResultsLauncher launcher(TWFreedesktopTrash::standard(), TWQtMainThread::instance());
    if (options.useCache)
        launcher.useDigestCache();
    TWMainWindowController mainWindow(launcher);
    if (!options.loadFile.empty()) {
        TWSavedResultsLoading loading = loadSavedResults(options.loadFile);
        if (!loading) {
            std::fprintf(stderr, "twinfind-gui: %s\n",
                         savedResultsProblemText(options.loadFile, loading.error()).c_str());
            return 2;
        }
        launcher.showSavedResults(std::move(*loading), options.loadFile);
    } else if (options.searchOptionsGiven) {
        if (options.startPaths.empty())
            options.startPaths.push_back(homeFolder());
        launcher.launchSearch(options.startPaths, options.params);
    } else {
        if (!options.startPaths.empty())
            mainWindow.setStartPaths(options.startPaths);
        if (!options.referencePaths.empty())
            mainWindow.setReferenceFolders(options.referencePaths);
        mainWindow.mainWindow()->show();
    }
    int status = QApplication::exec();
    // The last window has closed, or File › Quit closed them all: no worker of a search whose
    // window went is left inside a walk while the process exits.
    launcher.stopRunningSearches(3000);
    return status;
}
