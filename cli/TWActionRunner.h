#pragma once

#include "cli/TWCommandLine.h"
#include "model/TWDuplicateGroup.h"
#include "model/TWKeepRules.h"
#include "model/TWKeptCopyCheck.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

class TWTrash;

// Carries out --trash, --link=hard or --link=reflink on the files the keep rules leave to act
// on, group by group, and tells what it did.
//
// Every file is checked just before it is acted on: it must still be the version the search
// saw, and the kept copy must still be what it was and hold the same bytes now
// (checkAgainstKeptCopy; for reflink the kernel compares the bytes itself, so only the
// versions are checked). A file that fails a check, or that the action cannot be carried out
// on, is skipped with a message, and the run goes on. Nothing is ever deleted.
//
// Standard output gets one line a file: "keep: PATH" for the kept file, "reference: PATH" for
// the group's other reference files, and for each file acted on the action's word
// ("trash:", "link:", "reflink:" in a dry run; "trashed:", "linked:", "reflinked:" when done;
// "skipped:" when it was not). Standard error gets a line for each skipped file, saying why,
// and the summary from finish(). A dry run makes the same checks and changes nothing.
class TWActionRunner {
public:
    using Action = TWCommandLineOptions::Action;

    TWActionRunner(Action action, bool dryRun, TWTrash& trash, std::FILE* out, std::FILE* err);

    void actOnGroup(const TWDuplicateGroup& group, const TWKeepChoice& choice);
    // Writes the summary; the exit status: 0 when every file was acted on (or would be),
    // 1 when some were skipped.
    int finish();

    // For tests: called between the two steps of each hard link (replaceWithHardLink).
    void setHardLinkBetweenSteps(std::function<int()> hook) { betweenSteps_ = std::move(hook); }

    std::uint64_t filesDone() const { return filesDone_; }
    std::uint64_t filesSkipped() const { return filesSkipped_; }

private:
    // Acts on one file; a reason text when it was skipped, else empty.
    std::string actOnFile(const TWFileSystemPath& kept, TWFileVersion& keptVersion,
                          const TWFileSystemPath& file);
    std::string reasonFor(TWKeptCopyCheck check, const TWFileSystemPath& kept) const;
    void writeLine(const char* word, const TWFileSystemPath& node);

    Action action_;
    bool dryRun_;
    TWTrash& trash_;
    std::FILE* out_;
    std::FILE* err_;
    std::function<int()> betweenSteps_;

    std::uint64_t filesDone_ = 0;
    std::uint64_t bytesDone_ = 0;  // the sizes of the files acted on
    std::uint64_t bytesFreed_ = 0; // hard links: the files whose last link went
    std::uint64_t filesSkipped_ = 0;
    std::map<std::string, std::uint64_t> skipsByKind_; // a short reason: how many
};
