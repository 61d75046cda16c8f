#include "cli/TWCommandLine.h"
#include "cli/TWConsoleHost.h"
#include "cli/TWResultPrinter.h"
#include "cli/TWResultsRun.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "platform/TWHomeFolder.h"
#include "platform/TWTrash.h"

#include <unistd.h>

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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TWCommandLineResult parsed = parseCommandLine(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "twinfind: %s\n", parsed.error.c_str());
        return 2;
    }
    TWCommandLineOptions& options = *parsed.options;
    if (options.showHelp) {
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::puts("twinfind " TWINFIND_VERSION);
        return 0;
    }
    // A large output goes out in large writes rather than one per few kilobytes.
    static char outputBuffer[1 << 20];
    if (!options.loadFile.empty()) {
        TWSavedResults results;
        if (int status = loadResultsForCommandLine(options.loadFile, options, stderr, results))
            return status;
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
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
    TWConsoleSearchWindow window(stderr, ::isatty(STDERR_FILENO) == 1);
    auto controller = TWSearchController::searchControllerWithStartPaths(options.startPaths,
                                                                         options.params, mainThread);
    controller->setWindow(&window);
    for (const TWStartPathProblem& problem : controller->startPathProblems())
        warnAboutStartPath(problem);
    TWContentsPassOptions reading;
    reading.readers = options.readers;
    if (options.readOrder)
        reading.order = *options.readOrder;
    controller->setContentsPassOptions(reading);
    controller->startSearch();
    mainThread.runUntil([&] { return window.hasEnded(); });

    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    int status = 0;
    if (options.keepRules || options.action != TWCommandLineOptions::Action::none ||
        !options.saveFile.empty() || !options.referencePaths.empty()) {
        TWSavedResults results = savedResultsOf(*controller);
        status = finishResults(results, options, TWFreedesktopTrash::standard(), stdout, stderr);
    } else {
        printGroups(stdout, controller->allGroups(), options);
        status = std::fflush(stdout) != 0 || std::ferror(stdout) ? 1 : 0;
    }
    // Everything is written; letting go of every node one by one would only cost time.
    std::_Exit(status);
}
