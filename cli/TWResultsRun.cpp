/*
 * Handles duplicate groups once the command line has them. finishResults chooses a kept file per
 * group when rules or an action ask for one, then saves, then either acts or prints.
 * loadResultsForCommandLine reads a results file for --load, refuses actions on searches that were
 * not by contents, marks files under newly given reference folders, and reports what was left out
 * and a summary. checkReferenceFoldersForAction opens and lists each reference folder before any
 * action may run.
 */
#include "cli/TWResultsRun.h"

#include "cli/TWActionRunner.h"
#include "engine/TWSearchSettings.h"
#include "engine/TWStartPaths.h"
#include "engine/TWStatusText.h"
#include "model/TWKeepRules.h"
#include "model/TWSizeText.h"
#include "platform/TWTrash.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// The kept mark the file carried for this group, when it may stand.
TWFileSystemPath* loadedKeptOf(const TWDuplicateGroup& group, const TWKeptFiles& kept) {
    // If several members carry a kept mark, the last one in the group wins.
    TWFileSystemPath* found = nullptr;
    bool anyReference = false;
    for (const TWFileSystemPathRef& node : group.fsNodes()) {
        anyReference = anyReference || node->isReference();
        if (kept.contains(node.get()))
            found = node.get();
    }
    // A mark on a non-reference file is dropped when the group holds a reference file.
    if (!found || (anyReference && !found->isReference()))
        return nullptr;
    return found;
}

// References are never acted on, even when another file is the kept one.
TWKeepChoice choiceKeeping(const TWDuplicateGroup& group, TWFileSystemPath* kept) {
    TWKeepChoice choice;
    choice.kept = kept;
    for (const TWFileSystemPathRef& node : group.fsNodes())
        if (node.get() != kept && !node->isReference())
            choice.toActOn.push_back(node.get());
    return choice;
}

std::string countText(std::size_t count, const char* one, const char* many) {
    // 1 gives the singular; 0 or more than 1 gives the plural, as in "0 groups".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void writeText(std::FILE* err, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), err);
}

} // namespace

int finishResults(TWSavedResults& results, const TWCommandLineOptions& options, TWTrash& trash,
                  std::FILE* out, std::FILE* err, const TWCleanupRun::Hooks& hooks) {
    using Action = TWCommandLineOptions::Action;
    // Kept marks read from a file stand as they are unless rules or an action call for a
    // choice in every group.
    const bool choose = options.keepRules || options.action != Action::none;
    // Marks are printed when a choice is made, or when the file brought kept marks or reference
    // folders.
    const bool marks = choose || !results.kept.empty() || !results.referenceFolders.empty();
    std::vector<TWKeepChoice> choices;
    if (choose) {
        // The folder list holds the start folders in the order given, then the reference folders.
        std::vector<std::string> order = results.startFolders;
        order.insert(order.end(), results.referenceFolders.begin(), results.referenceFolders.end());
        const TWFolderList startFolders(std::move(order));
        const TWKeepRules rules = options.keepRules ? *options.keepRules : TWKeepRules::defaults();
        TWKeptFiles kept;
        std::function<bool(const TWFileSystemPath&)> mayKeep;
        // Only with an action does the rule set get a filter. Otherwise mayKeep stays empty.
        if (options.action != Action::none)
            mayKeep = [&trash](const TWFileSystemPath& node) {
                return !trash.isPhysicalPathInsideAnyTrash(node.absolutePath());
            };
        choices.reserve(results.groups.size());
        for (const TWDuplicateGroupRef& group : results.groups) {
            // With --keep, marks from the file are ignored and the rules decide in every group.
            TWFileSystemPath* loaded =
                options.keepRules ? nullptr : loadedKeptOf(*group, results.kept);
            // A copy inside a Trash is never the one that stays.
            if (loaded && options.action != Action::none &&
                trash.isPhysicalPathInsideAnyTrash(loaded->absolutePath()))
                loaded = nullptr;
            // One choice is pushed per group, so choices[g] matches results.groups[g] in the
            // action loop.
            choices.push_back(loaded ? choiceKeeping(*group, loaded)
                                     : rules.choose(*group, startFolders, mayKeep));
            kept.insert(choices.back().kept);
        }
        // The new marks replace the loaded ones, so --save and the printed JSON both reflect this
        // run's choices.
        results.kept = std::move(kept);
    }

    if (!options.saveFile.empty()) {
        // Saving comes before any action. A failed save returns 1 before a file is touched.
        if (int error = saveResultsToFile(options.saveFile, results); error != 0) {
            writeText(err, "twinfind: cannot save the results to '" + options.saveFile +
                               "': " + std::strerror(error) + "\n");
            return 1;
        }
    }

    if (options.action != Action::none) {
        TWActionRunner runner(options.action, options.dryRun, trash, out, err);
        runner.setHooks(hooks);
        for (std::size_t g = 0; g < results.groups.size(); ++g)
            runner.actOnGroup(*results.groups[g], choices[g]);
        const int status = runner.finish();
        // A failed write to `out` turns the runner's status into 1.
        return std::fflush(out) != 0 || std::ferror(out) ? 1 : status;
    }

    printGroups(out, results.groups, options, marks ? &results.kept : nullptr);
    return std::fflush(out) != 0 || std::ferror(out) ? 1 : 0;
}

int loadResultsForCommandLine(const std::string& file, const TWCommandLineOptions& options,
                              std::FILE* err, TWSavedResults& results) {
    TWSavedResultsLoading loading = loadSavedResults(file);
    // A file that cannot be read, or is malformed or foreign, gives status 2 with the loader's own
    // message.
    if (!loading) {
        writeText(err, "twinfind: " + savedResultsProblemText(file, loading.error()) + "\n");
        return 2;
    }
    TWLoadedResults& loaded = *loading;
    if (options.action != TWCommandLineOptions::Action::none &&
        !isContentsOnlySearch(loaded.results.params)) {
        writeText(err, "twinfind: '" + file +
                           "' holds the results of a search by other criteria than identical "
                           "contents; no action acts on them (equal names or sizes do not make "
                           "files copies)\n");
        return 2;
    }
    results = std::move(loaded.results);

    // More reference folders, given now.
    std::vector<std::string> added;
    // Paths that standardize to nothing are dropped without a word.
    for (const std::string& folder : options.referencePaths)
        if (std::string standardized = standardizeStartPath(folder); !standardized.empty())
            added.push_back(std::move(standardized));
    if (!added.empty()) {
        const TWFolderList references(added);
        std::string path;
        for (const TWDuplicateGroupRef& group : results.groups) {
            for (const TWFileSystemPathRef& node : group->fsNodes()) {
                path.clear();
                // The path is rebuilt into one reused string for each node.
                node->appendAbsolutePath(path);
                if (references.holds(path))
                    node->setReference(true);
            }
        }
        // The parameters get the longer list as well, so a later --save records the added folders.
        results.referenceFolders.insert(results.referenceFolders.end(), added.begin(), added.end());
        results.params[TWParamKey::kReferenceFolders] =
            TWParamValue::List(results.referenceFolders.begin(), results.referenceFolders.end());
    }

    // Changed and gone files are reported only when at least one file was left out.
    if (loaded.filesGone + loaded.filesChanged > 0) {
        writeText(err, "twinfind: left out as changed or gone since the results were saved: " +
                           countText(loaded.filesChanged, "changed file", "changed files") + ", " +
                           countText(loaded.filesGone, "missing file", "missing files") + ", and " +
                           countText(loaded.groupsLeftOut, "group", "groups") +
                           " left with fewer than two files\n");
    }
    // Added in 64 bits for the summary: the member counts, and each group's size() passed as a
    // file-size text.
    std::uint64_t files = 0, bytes = 0;
    for (const TWDuplicateGroupRef& group : results.groups) {
        files += group->count();
        bytes += group->size();
    }
    const TWStatusText summary{TWStatusFormat::kFoundSummary,
                               {static_cast<std::int64_t>(files),
                                static_cast<std::int64_t>(results.groups.size()),
                                stringForFileSize(bytes)}};
    writeText(err, summary.text() + "\n");
    return 0;
}

int checkReferenceFoldersForAction(const TWCommandLineOptions& options, std::FILE* err) {
    if (options.action == TWCommandLineOptions::Action::none)
        return 0;
    for (const std::string& given : options.referencePaths) {
        const std::string folder = standardizeStartPath(given);
        // A path that standardizes to nothing is reported as missing.
        int error = ENOENT;
        if (!folder.empty()) {
            // O_DIRECTORY makes a path that is not a folder fail here.
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            error = fd < 0 ? errno : 0;
            // Listable too: a folder that cannot be listed protects nothing it holds.
            if (fd >= 0) {
                if (DIR* listing = ::fdopendir(fd)) {
                    // readdir returns null both at the end and on error. Clearing errno first
                    // tells them apart.
                    errno = 0;
                    if (!::readdir(listing) && errno != 0)
                        error = errno;
                    ::closedir(listing);
                } else {
                    // fdopendir failed, so the descriptor is still ours to close. On success,
                    // closedir closes it.
                    error = errno;
                    ::close(fd);
                }
            }
        }
        // The first folder that cannot be read stops the run with 2.
        if (error != 0) {
            writeText(err, "twinfind: the reference folder '" + given +
                               "' cannot be read: " + std::strerror(error) +
                               "; nothing was done, since its files "
                               "could not be protected\n");
            return 2;
        }
    }
    return 0;
}
