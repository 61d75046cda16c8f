/*
 * Parses the command line and carries out one run. Help, version and clear-cache are answered
 * first; then reference folders are checked before anything else is done. With --load, the saved
 * groups go to finishResults. Otherwise a search controller walks the start folders, optionally
 * with the digest cache and an index writer, while the console main thread runs until the window
 * reports the end. Usage problems exit with 2; failed writes exit with 1.
 */
#include "cli/TWConsoleHost.h"
#include "cli/TWIndexWriter.h"
#include "cli/TWResultPrinter.h"
#include "cli/TWResultsRun.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "model/TWDigestCache.h"
#include "options/TWCommandLine.h"
#include "platform/TWHomeFolder.h"
#include "platform/TWTrash.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A start path that yields nothing is worth a warning; the search goes on without it.
void warnAboutStartPath(const TWStartPathProblem& problem) {
    if (problem.kind == TWStartPathProblem::Kind::empty)
        std::fputs("twinfind: warning: an empty start path names no folder; it is left out\n",
                   stderr);
    else
        std::fprintf(stderr, "twinfind: warning: cannot read '%s': %s\n", problem.path.c_str(),
                     std::strerror(problem.error));
}

// Once, whenever the problem was found: the search goes on either way.
void warnAboutCache(TWDigestCache& cache) {
    // The cache tells whether its problem is still unreported, so the three calls in main print it
    // at most once.
    if (!cache.claimProblemReport())
        return;
    if (cache.problem() == TWDigestCache::Problem::setAside)
        std::fprintf(stderr,
                     "twinfind: warning: the digest cache was damaged; it was moved to '%s' and a "
                     "new one started\n",
                     cache.problemPath().c_str());
    else
        std::fprintf(stderr,
                     "twinfind: warning: the digest cache '%s' cannot be used; searching "
                     "without it\n",
                     cache.problemPath().c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TWCommandLineResult parsed = parseCommandLine(arguments);
    if (!parsed) {
        std::fprintf(stderr, "twinfind: %s\n", parsed.error().c_str());
        return 2;
    }
    TWCommandLineOptions& options = *parsed;
    if (options.showHelp) {
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::puts("twinfind " TWINFIND_VERSION);
        return 0;
    }
    if (options.clearCache) {
        TWDigestCache cache(TWDigestCache::defaultPath());
        cache.clear();
        warnAboutCache(cache);
        // --clear-cache alone ends here with 0. With anything else to do, the run goes on.
        if (options.startPaths.empty() && !options.searchOptionsGiven && !options.useCache &&
            options.indexPath.empty() && options.loadFile.empty())
            return 0;
    }
    // This comes before loading or searching, so an unreadable reference folder stops the run
    // before any action.
    if (int status = checkReferenceFoldersForAction(options, stderr))
        return status;
    // A large output goes out in large writes rather than one per few kilobytes.
    static char outputBuffer[1 << 20];
    if (!options.loadFile.empty()) {
        TWSavedResults results;
        if (int status = loadResultsForCommandLine(options.loadFile, options, stderr, results))
            return status;
        // Nothing has been written to stdout yet, as setvbuf requires.
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
        // finishResults has already flushed stdout itself, since _Exit does not flush stdio
        // streams.
        std::_Exit(finishResults(results, options, TWFreedesktopTrash::standard(), stdout, stderr));
    }
    if (options.startPaths.empty()) {
        std::string home = homeFolder();
        if (home.empty()) {
            std::fputs("twinfind: no folder given, and no home folder to search instead\n", stderr);
            return 2;
        }
        options.startPaths.push_back(std::move(home));
    }

    TWConsoleMainThread mainThread;
    // Progress goes to stderr. The second argument tells whether stderr is a terminal.
    TWConsoleSearchWindow window(stderr, ::isatty(STDERR_FILENO) == 1);
    auto controller = TWSearchController::searchControllerWithStartPaths(
        options.startPaths, options.params, mainThread);
    controller->setWindow(&window);
    for (const TWStartPathProblem& problem : controller->startPathProblems())
        warnAboutStartPath(problem);
    TWContentsPassOptions reading;
    reading.readers = options.readers;
    if (options.readOrder)
        reading.order = *options.readOrder;
    controller->setContentsPassOptions(reading);
    std::shared_ptr<TWDigestCache> cache;
    if (options.useCache) {
        cache = std::make_shared<TWDigestCache>(TWDigestCache::defaultPath());
        warnAboutCache(*cache);
        controller->setDigestCache(cache);
    }
    std::shared_ptr<TWIndexWriter> index;
    if (!options.indexPath.empty()) {
        // An index whose temporary file cannot be made stops the run with 1 before the search
        // starts.
        auto opened = TWIndexWriter::open(options.indexPath);
        if (!opened) {
            std::fprintf(stderr, "twinfind: %s\n", opened.error().c_str());
            return 1;
        }
        index = *opened;
        controller->setIndexSink(index);
    }
    controller->startSearch();
    mainThread.runUntil([&] { return window.hasEnded(); });
    // A cache problem found during the search is reported now, unless it was already told.
    if (cache)
        warnAboutCache(*cache);
    int status = 0;
    // A failed index write sets status 1, but the groups are still printed.
    if (index && !index->error().empty()) {
        std::fprintf(stderr, "twinfind: %s\n", index->error().c_str());
        status = 1;
    }

    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    // These options need the groups as saved results, with keep choices and reference marks. Any
    // other run prints the controller's groups directly.
    if (options.keepRules || options.action != TWCommandLineOptions::Action::none ||
        !options.saveFile.empty() || !options.referencePaths.empty()) {
        TWSavedResults results = savedResultsOf(*controller);
        // The higher status wins, so an index error is not hidden by a successful finish.
        status = std::max(status, finishResults(results, options, TWFreedesktopTrash::standard(),
                                                stdout, stderr));
    } else {
        printGroups(stdout, controller->allGroups(), options);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            status = 1;
    }
    // Everything is written; letting go of every node one by one would only cost time.
    std::_Exit(status);
}
