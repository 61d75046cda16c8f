/*
 * Turns the keep choice for each duplicate group into one clean-up run and reports on each outcome
 * as it arrives. actOnGroup lists the kept file and the group's other reference files as copies
 * that stay, lists the chosen files as the ones to act on, and hands both lists to the run. The
 * run calls back into record once per outcome. record writes the stdout line, adds to the counters
 * and, for a skip, gets its wording from cleanupSkipText. finish reads those counters at the end,
 * so it belongs after the last group.
 */
#include "cli/TWActionRunner.h"

#include "model/TWSizeText.h"

#include <cstring>

namespace {

using Action = TWCommandLineOptions::Action;
using Skip = TWCleanupSkip;

struct Words {
    const char* planned;
    const char* done;
};

// The trash words are the fallback: both trash and none, and any value the switch does not name,
// get "trash"/"trashed".
Words wordsFor(Action action) {
    switch (action) {
    case Action::hardLink:
        return {"link", "linked"};
    case Action::reflink:
        return {"reflink", "reflinked"};
    case Action::trash:
    case Action::none:
        break;
    }
    return {"trash", "trashed"};
}

// Maps the command-line action to the clean-up core's action in the same way: trash and none both
// become TWCleanupAction::trash.
TWCleanupAction cleanupActionFor(Action action) {
    switch (action) {
    case Action::hardLink:
        return TWCleanupAction::hardLink;
    case Action::reflink:
        return TWCleanupAction::reflink;
    case Action::trash:
    case Action::none:
        break;
    }
    return TWCleanupAction::trash;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A zero error number has no strerror text worth showing, so it reads "unknown error" instead.
std::string errorText(int error) {
    return error != 0 ? std::string(std::strerror(error)) : std::string("unknown error");
}

} // namespace

// Each case gives a short kind, which finish counts under that name, and a full reason for the
// stderr line.
TWCleanupSkipText cleanupSkipText(const TWCleanupOutcome& outcome, Action action,
                                  const std::string& chosenKept) {
    // The run's own kept member is named when it has one; otherwise the keep rules' choice is
    // named. For a kept copy at /a/x, the unreadable reason reads "it or its kept copy '/a/x'
    // could not be read to the end".
    const std::string itsKept =
        "its kept copy " + quoted(outcome.kept ? outcome.kept->path : chosenKept);
    switch (outcome.why) {
    case Skip::listedTwice:
        return {"listed twice", "it is the same file as another one listed in its group"};
    case Skip::isStayingCopy:
        return {"a copy that stays", "it is the same file as a copy that stays (listed again, or "
                                     "another name of it), or lies in a reference folder"};
    case Skip::insideTrash:
        return {"already in the Trash", "it is inside a Trash already"};
    case Skip::notRegular:
        return {"not regular files", "links are made only between regular files"};
    case Skip::keptIsReference:
        return {"kept copy is a reference file",
                "its only kept copy is a reference file, and a hard link would make the two one "
                "file, so that an edit of this one would change the reference file; use "
                "--link=reflink or --trash"};
    case Skip::noCopyStays:
        return {"no copy would stay", "no other copy outside the Trash would stay"};
    case Skip::notCopies:
        return {"similar, not identical", "similar pictures are not copies: none is made a link "
                                          "to another"};
    case Skip::fileChanged:
        return {"changed since the search", "it has changed since the search, or is gone; "
                                            "whatever is at its name now was left there"};
    case Skip::folderChanged:
        return {"folder changed", "its folder is gone or is no longer the folder the search saw"};
    case Skip::keptChanged:
        return {"kept copy changed", "no copy that stays is still what the search saw (" + itsKept +
                                         " has changed or is gone)"};
    case Skip::different:
        return {"different from the kept copy",
                "its bytes differ now from those of " + itsKept + "; it was left as it was"};
    case Skip::unreadable:
        return {"unreadable", "it or " + itsKept + " could not be read to the end"};
    case Skip::crossDevice:
        // For a hard link to /a/x this reads "a hard link cannot reach its kept copy '/a/x' on
        // another file system or mount".
        return {"on another file system", (action == Action::hardLink ? "a hard link cannot reach "
                                                                      : "it is not on the file "
                                                                        "system of ") +
                                              itsKept + " on another file system or mount"};
    case Skip::noBlockSharing:
        return {"no block sharing on the file system",
                "its file system cannot share blocks between files (" + errorText(outcome.error) +
                    "); nothing was changed"};
    case Skip::noExchange:
        return {"no atomic exchange on the file system",
                "its file system cannot exchange two names in one step, which a safe hard link "
                "needs; nothing was changed"};
    // Falls through to the closing "failed"/"unknown" pair, as none does.
    case Skip::inDestination: // the command line moves nothing into folders
        break;
    case Skip::stranded:
        return {"moved, not what was checked",
                "something else took its place just before it moved, and could not be put back; "
                "it is now at " +
                    quoted(outcome.strandedPath)};
    case Skip::failed:
        return {"failed", errorText(outcome.error) + "; it is as it was"};
    case Skip::cancelled:
        return {"cancelled", "the clean-up was cancelled"};
    case Skip::none:
        break;
    }
    return {"failed", "unknown"};
}

TWActionRunner::TWActionRunner(Action action, bool dryRun, TWTrash& trash, std::FILE* out,
                               std::FILE* err)
    : action_(action), dryRun_(dryRun), run_(cleanupActionFor(action), dryRun, trash), out_(out),
      err_(err) {}

void TWActionRunner::writeLine(const char* word, const std::string& path) {
    std::string line = word;
    line += ": ";
    line += path;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    // Each line is the record of an act: it must be on its way before the next act.
    std::fflush(out_);
}

void TWActionRunner::writeError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), err_);
    std::fflush(err_);
}

// With no kept file nothing is written and the run is not started, so the group is left untouched.
void TWActionRunner::actOnGroup(const TWDuplicateGroup& group, const TWKeepChoice& choice) {
    if (!choice.kept)
        return;
    writeLine("keep", choice.kept->absolutePath());
    TWCleanupGroup cleanup;
    cleanup.similarPictures = group.isPictureGroup();
    // The chosen kept file goes first among the copies that stay, followed by each other reference
    // file of the group, each also written as a "reference" line.
    cleanup.staying.push_back(TWCleanupMember::of(*choice.kept));
    for (const TWFileSystemPathRef& node : group.fsNodes())
        if (node.get() != choice.kept && node->isReference()) {
            writeLine("reference", node->absolutePath());
            cleanup.staying.push_back(TWCleanupMember::of(*node));
        }
    for (TWFileSystemPath* file : choice.toActOn)
        cleanup.acting.push_back(TWCleanupMember::of(*file));
    // The callback runs once per outcome during run_.run, so each line is written while the run is
    // still in progress rather than after it.
    run_.run(cleanup, [&](const TWCleanupOutcome& outcome) { record(outcome, *choice.kept); });
    // A blank line closes each group's block on stdout.
    std::fputc('\n', out_);
    std::fflush(out_);
}

void TWActionRunner::record(const TWCleanupOutcome& outcome, const TWFileSystemPath& chosenKept) {
    const Words words = wordsFor(action_);
    switch (outcome.kind) {
    // A kept outcome for a member other than the chosen one means another copy had to serve, so it
    // gets its own "keep" line. The chosen copy was already written by actOnGroup.
    case TWCleanupOutcome::Kind::kept:
        if (outcome.member->tag != &chosenKept)
            writeLine("keep", outcome.member->path);
        return;
    case TWCleanupOutcome::Kind::done:
        writeLine(dryRun_ ? words.planned : words.done, outcome.member->path);
        ++filesDone_;
        bytesDone_ += outcome.bytes;
        // bytesFreed_ grows only when the file's last link went; finish uses it only for hard
        // links.
        if (outcome.lastLink)
            bytesFreed_ += outcome.bytes;
        break;
    case TWCleanupOutcome::Kind::skipped: {
        writeLine("skipped", outcome.member->path);
        ++filesSkipped_;
        const TWCleanupSkipText text = cleanupSkipText(outcome, action_, chosenKept.absolutePath());
        // Skips are counted by their short kind, so two unreadable files add 2 under "unreadable".
        ++skipsByKind_[text.kind];
        writeError("twinfind: skipped " + quoted(outcome.member->path) + ": " + text.reason + "\n");
        break;
    }
    }
    // A stranded skip already names the left-over path in its reason, so the separate warning is
    // only for outcomes that left a temporary name behind for some other reason.
    if (!outcome.strandedPath.empty() && outcome.why != Skip::stranded)
        writeError("twinfind: a temporary name could not be taken away and is still there: " +
                   quoted(outcome.strandedPath) + "\n");
}

// Writes the summary to stderr. With nothing skipped the status is 0.
int TWActionRunner::finish() {
    std::string summary = "twinfind: ";
    const std::string files = plural(filesDone_, "file", "files");
    const std::string size = stringForFileSize(bytesDone_);
    switch (action_) {
    case Action::trash:
        // Example: three files totalling 12 KB in a real run give "twinfind: moved 3 files (12 KB)
        // to the Trash; the space comes back when it is emptied", with the size in
        // stringForFileSize's format.
        summary += dryRun_ ? "would move " + files + " (" + size + ") to the Trash"
                           : "moved " + files + " (" + size +
                                 ") to the Trash; the space comes back when it is emptied";
        break;
    case Action::hardLink:
        summary += (dryRun_ ? "would replace " : "replaced ") + files +
                   " with hard links to their kept copies, freeing " +
                   stringForFileSize(bytesFreed_);
        break;
    case Action::reflink:
        // For reflinks the freed space is reported as up to the size acted on, since the same size
        // is printed twice.
        summary += dryRun_ ? "would ask for " + files + " (" + size +
                                 ") to share their kept copies' blocks"
                           : files + " (" + size +
                                 ") now share their kept copies' blocks, freeing up to " + size;
        break;
    // With no action, only the "twinfind: " prefix and any skip list go out.
    case Action::none:
        break;
    }
    if (filesSkipped_ > 0) {
        summary += "; skipped " + plural(filesSkipped_, "file", "files") + ":";
        bool first = true;
        // std::map keeps the kinds in byte order of their text, so "2 listed twice, 1 unreadable"
        // always comes out in that order.
        for (const auto& [kind, count] : skipsByKind_) {
            summary += (first ? " " : ", ") + std::to_string(count) + " " + kind;
            first = false;
        }
    }
    summary += "\n";
    writeError(summary);
    return filesSkipped_ > 0 ? 1 : 0;
}
