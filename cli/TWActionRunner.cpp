#include "cli/TWActionRunner.h"

#include "model/TWSizeText.h"
#include "platform/TWBlockSharing.h"
#include "platform/TWHardLinkReplacement.h"
#include "platform/TWTrash.h"

#include <cstring>

namespace {

using Action = TWCommandLineOptions::Action;

struct Words {
    const char* planned;
    const char* done;
};

Words wordsFor(Action action) {
    switch (action) {
    case Action::hardLink: return {"link", "linked"};
    case Action::reflink: return {"reflink", "reflinked"};
    case Action::trash:
    case Action::none: break;
    }
    return {"trash", "trashed"};
}

std::string quoted(const TWFileSystemPath& node) { return "'" + node.absolutePath() + "'"; }

std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string sizeText(std::uint64_t bytes) {
    return stringForFileSize(bytes);
}

} // namespace

TWActionRunner::TWActionRunner(Action action, bool dryRun, TWTrash& trash, std::FILE* out,
                               std::FILE* err)
    : action_(action), dryRun_(dryRun), trash_(trash), out_(out), err_(err) {}

void TWActionRunner::writeLine(const char* word, const TWFileSystemPath& node) {
    std::string line = word;
    line += ": ";
    node.appendAbsolutePath(line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
}

void TWActionRunner::actOnGroup(const TWDuplicateGroup& group, const TWKeepChoice& choice) {
    if (!choice.kept)
        return;
    writeLine("keep", *choice.kept);
    for (const TWFileSystemPathRef& node : group.fsNodes())
        if (node.get() != choice.kept && node->isReference())
            writeLine("reference", *node);

    const auto keptSeen = choice.kept->seenStat();
    TWFileVersion keptVersion = keptSeen ? keptSeen->version() : TWFileVersion();
    const Words words = wordsFor(action_);
    for (TWFileSystemPath* file : choice.toActOn) {
        std::string reason = actOnFile(*choice.kept, keptVersion, *file);
        if (reason.empty()) {
            writeLine(dryRun_ ? words.planned : words.done, *file);
            continue;
        }
        writeLine("skipped", *file);
        ++filesSkipped_;
    }
    std::fputc('\n', out_);
}

std::string TWActionRunner::reasonFor(TWKeptCopyCheck check, const TWFileSystemPath& kept) const {
    switch (check) {
    case TWKeptCopyCheck::notRegular:
        return "it or its kept copy is not a regular file (only regular files are acted on)";
    case TWKeptCopyCheck::fileChanged:
        return "it has changed since the search, or is gone";
    case TWKeptCopyCheck::keptChanged:
        return "its kept copy " + quoted(kept) + " has changed since the search, or is gone";
    case TWKeptCopyCheck::different:
        return "its bytes differ now from those of its kept copy " + quoted(kept);
    case TWKeptCopyCheck::unreadable:
        return "it or its kept copy " + quoted(kept) + " could not be read to the end";
    case TWKeptCopyCheck::cancelled:
        return "the comparison was cancelled";
    case TWKeptCopyCheck::same:
        break;
    }
    return {};
}

std::string TWActionRunner::actOnFile(const TWFileSystemPath& kept, TWFileVersion& keptVersion,
                                      const TWFileSystemPath& file) {
    // The short reason counts in the summary; the whole one goes out at once.
    auto skip = [&](const char* kind, const std::string& why) {
        ++skipsByKind_[kind];
        std::string line = "twinfind: skipped " + quoted(file) + ": " + why + "\n";
        std::fwrite(line.data(), 1, line.size(), err_);
        return std::string(kind);
    };
    auto skipFor = [&](TWKeptCopyCheck check) {
        static const std::map<TWKeptCopyCheck, const char*> kKinds = {
            {TWKeptCopyCheck::notRegular, "not regular files"},
            {TWKeptCopyCheck::fileChanged, "changed since the search"},
            {TWKeptCopyCheck::keptChanged, "kept copy changed"},
            {TWKeptCopyCheck::different, "different from the kept copy"},
            {TWKeptCopyCheck::unreadable, "unreadable"},
            {TWKeptCopyCheck::cancelled, "cancelled"}};
        return skip(kKinds.at(check), reasonFor(check, kept));
    };
    const auto fileSeen = file.seenStat();
    const std::uint64_t size = fileSeen ? fileSeen->size : 0;

    if (action_ == Action::reflink) {
        // The kernel compares the bytes itself; only the versions are checked here.
        const auto keptSeen = kept.seenStat();
        if (!fileSeen || !keptSeen || !fileSeen->isRegularFile() || !keptSeen->isRegularFile())
            return skipFor(TWKeptCopyCheck::notRegular);
        const TWNodeLocation keptWhere = kept.locate();
        const TWNodeLocation fileWhere = file.locate();
        if (dryRun_) {
            auto fileNow = TWStatSnapshot::of(fileWhere.get());
            auto keptNow = TWStatSnapshot::of(keptWhere.get());
            if (!fileNow || fileNow->version() != fileSeen->version())
                return skipFor(TWKeptCopyCheck::fileChanged);
            if (!keptNow || keptNow->version() != keptVersion)
                return skipFor(TWKeptCopyCheck::keptChanged);
            if (fileNow->identity.device != keptNow->identity.device)
                return skip("on another file system",
                            "it is not on the file system of its kept copy " + quoted(kept));
            ++filesDone_, bytesDone_ += size;
            return {};
        }
        const TWBlockSharingOutcome outcome =
            shareBlocks(keptWhere.get(), keptVersion, fileWhere.get(), fileSeen->version());
        using Status = TWBlockSharingOutcome::Status;
        switch (outcome.status) {
        case Status::shared:
            ++filesDone_, bytesDone_ += outcome.bytesShared;
            return {};
        case Status::fileChanged: return skipFor(TWKeptCopyCheck::fileChanged);
        case Status::keptChanged: return skipFor(TWKeptCopyCheck::keptChanged);
        case Status::different:
            return skip("different from the kept copy",
                        "the kernel found bytes that differ from those of its kept copy " +
                            quoted(kept) + "; they were left as they were");
        case Status::unsupported:
            return skip("no block sharing on the file system",
                        std::string("its file system cannot share blocks between files (") +
                            std::strerror(outcome.error) + "); nothing was changed");
        case Status::crossDevice:
            return skip("on another file system",
                        "it is not on the file system of its kept copy " + quoted(kept));
        case Status::failed:
            return skip("failed", std::string("sharing blocks failed: ") +
                                      std::strerror(outcome.error));
        }
        return {};
    }

    const TWKeptCopyCheck check = checkAgainstKeptCopy(kept, keptVersion, file);
    if (check != TWKeptCopyCheck::same)
        return skipFor(check);

    if (action_ == Action::trash) {
        if (!dryRun_) {
            const TWTrashOutcome outcome = trash_.moveToTrash(file.absolutePath());
            if (!outcome.moved)
                return skip("refused by the Trash", std::string("it could not be moved to the "
                                                                "Trash: ") +
                                                        std::strerror(outcome.error));
        }
        ++filesDone_, bytesDone_ += size;
        return {};
    }

    // A hard link.
    if (fileSeen->identity.device != keptVersion.identity.device)
        return skip("on another file system",
                    "a hard link cannot reach its kept copy " + quoted(kept) +
                        " on another file system");
    const TWNodeLocation fileWhere = file.locate();
    const auto fileNow = TWStatSnapshot::of(fileWhere.get());
    const bool lastLink = fileNow && fileNow->linkCount <= 1;
    if (!dryRun_) {
        const TWNodeLocation keptWhere = kept.locate();
        const TWHardLinkOutcome outcome = replaceWithHardLink(
            keptWhere.get(), keptVersion, fileWhere.get(), fileSeen->version(), betweenSteps_);
        using Status = TWHardLinkOutcome::Status;
        switch (outcome.status) {
        case Status::linked:
            if (outcome.keptVersionAfter)
                keptVersion = *outcome.keptVersionAfter;
            break;
        case Status::fileChanged: return skipFor(TWKeptCopyCheck::fileChanged);
        case Status::keptChanged: return skipFor(TWKeptCopyCheck::keptChanged);
        case Status::crossDevice:
            return skip("on another file system",
                        "a hard link cannot reach its kept copy " + quoted(kept) +
                            " on another file system or mount");
        case Status::failed:
            return skip("failed", std::string("linking failed, the file is as it was: ") +
                                      std::strerror(outcome.error));
        }
    }
    ++filesDone_, bytesDone_ += size;
    if (lastLink)
        bytesFreed_ += size;
    return {};
}

int TWActionRunner::finish() {
    std::string summary = "twinfind: ";
    const std::string files = plural(filesDone_, "file", "files");
    const std::string size = sizeText(bytesDone_);
    switch (action_) {
    case Action::trash:
        summary += dryRun_ ? "would move " + files + " (" + size + ") to the Trash"
                           : "moved " + files + " (" + size +
                                 ") to the Trash; the space comes back when it is emptied";
        break;
    case Action::hardLink:
        summary += (dryRun_ ? "would replace " : "replaced ") + files +
                   " with hard links to their kept copies, freeing " + sizeText(bytesFreed_);
        break;
    case Action::reflink:
        summary += dryRun_ ? "would ask for " + files + " (" + size +
                                 ") to share their kept copies' blocks"
                           : files + " (" + size +
                                 ") now share their kept copies' blocks, freeing up to " + size;
        break;
    case Action::none:
        break;
    }
    if (filesSkipped_ > 0) {
        summary += "; skipped " + plural(filesSkipped_, "file", "files") + ":";
        bool first = true;
        for (const auto& [kind, count] : skipsByKind_) {
            summary += (first ? " " : ", ") + std::to_string(count) + " " + kind;
            first = false;
        }
    }
    summary += "\n";
    std::fwrite(summary.data(), 1, summary.size(), err_);
    return filesSkipped_ > 0 ? 1 : 0;
}
