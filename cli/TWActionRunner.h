#pragma once

#include "model/TWCleanupRun.h"
#include "model/TWDuplicateGroup.h"
#include "model/TWKeepRules.h"
#include "options/TWCommandLine.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

class TWTrash;

// Carries out --trash, --link=hard or --link=reflink through the clean-up core (TWCleanupRun:
// plan, check, act, each file relative to its held folder), group by group, and keeps the
// record of what it did.
//
// Standard output gets one line a file, written and flushed as it happens, so that the record
// survives an interruption: "keep: PATH" for the kept file (again when another copy had to
// serve), "reference: PATH" for the group's other reference files, and for each file to act
// on the action's word ("trash:", "link:", "reflink:" in a dry run; "trashed:", "linked:",
// "reflinked:" when done; "skipped:" when it was not). Standard error gets a line for each
// skipped file, saying why, each name the run had to leave behind (a temporary link that
// could not be taken away), and the summary from finish(). A dry run makes the same checks,
// asks whether each folder would let the file move, and changes nothing.
class TWActionRunner {
public:
    using Action = TWCommandLineOptions::Action;

    TWActionRunner(Action action, bool dryRun, TWTrash& trash, std::FILE* out, std::FILE* err);

    void actOnGroup(const TWDuplicateGroup& group, const TWKeepChoice& choice);
    // Writes the summary; the exit status: 0 when every file was acted on (or would be),
    // 1 when some were skipped.
    int finish();

    // For tests: the race hooks of the clean-up core.
    void setHooks(TWCleanupRun::Hooks hooks) { run_.setHooks(std::move(hooks)); }

    std::uint64_t filesDone() const { return filesDone_; }
    std::uint64_t filesSkipped() const { return filesSkipped_; }

private:
    void record(const TWCleanupOutcome& outcome, const TWFileSystemPath& chosenKept);
    void writeLine(const char* word, const std::string& path);
    void writeError(const std::string& text);

    Action action_;
    bool dryRun_;
    TWCleanupRun run_;
    std::FILE* out_;
    std::FILE* err_;

    std::uint64_t filesDone_ = 0;
    std::uint64_t bytesDone_ = 0;  // the sizes of the files acted on
    std::uint64_t bytesFreed_ = 0; // hard links: the files whose last link went
    std::uint64_t filesSkipped_ = 0;
    std::map<std::string, std::uint64_t> skipsByKind_; // a short reason: how many
};

// The words for why a file was skipped: a short kind for the summary and the whole reason.
struct TWCleanupSkipText {
    std::string kind;
    std::string reason;
};
// `chosenKept`: the path of the copy the keep rules chose, named when the run found no kept
// copy to check against.
TWCleanupSkipText cleanupSkipText(const TWCleanupOutcome& outcome,
                                  TWCommandLineOptions::Action action,
                                  const std::string& chosenKept);
