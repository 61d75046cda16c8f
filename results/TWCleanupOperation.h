#pragma once

#include "model/TWCleanupRun.h"
#include "platform/TWFileDescriptor.h"
#include "results/TWFileCommands.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QProgressDialog;
class QWidget;
class TWTrash;

// One run of a clean-up command of a results window (Move to Trash, Replace with Hard Links,
// Move to Folder), after the selection has been planned and confirmed, through the clean-up
// core (TWCleanupRun).
//
// Each planned group becomes a TWCleanupGroup: its selected files are acted on, its other
// files stay (those already moved to the Trash, and those gone, neither act nor stay; a move
// to a folder needs no copy to stay and is given none), in the group's order. A worker thread
// checks and acts on them group by group, file by file, while a window-modal progress dialog with
// Cancel shows once it takes longer than a moment. A file that is not acted on is that file's
// alone: the run goes on with the others, and Cancel stops it before the next file. The outcomes
// reach the main thread in batches, where the node of each file moved follows it to the Trash or
// the folder; finished() follows the last.
//
// Nodes are only touched on the main thread; the worker sees the members, values made of them
// before it starts (the operation holds the groups, and so the nodes behind the members).
// Destroying the operation cancels it and waits for the worker.
class TWCleanupOperation final : public QObject {
    Q_OBJECT
public:
    // A file that was not acted on, and why.
    struct NotDone {
        std::string path;
        TWCleanupSkip why = TWCleanupSkip::none;
        int error = 0;            // errno, where a call failed
        std::string strandedPath; // what moved in its place and could not be put back
    };

    TWCleanupOperation(TWCleanupAction action, TWFileCommands::ActionPlan plan, TWTrash& trash,
                       QWidget* window);
    ~TWCleanupOperation() override;

    // For tests: hooks of the run (TWCleanupRun::Hooks), set before start().
    void setHooks(TWCleanupRun::Hooks hooks) { hooks_ = std::move(hooks); }
    // Move to folder: the folder, held for the run, and its path; before start().
    void setDestination(TWFileDescriptor folder, std::string path) {
        destination_ = std::move(folder);
        destinationPath_ = std::move(path);
    }
    void start();

    TWCleanupAction action() const { return action_; }
    // After finished(): how many files were acted on, which were not, in the order they were
    // met, and whether Cancel stopped the run.
    int doneCount() const { return done_; }
    // The bytes of the files that went to the Trash, or that links freed (of files whose
    // last name the link replaced).
    std::uint64_t doneBytes() const { return doneBytes_; }
    // The nodes of the files acted on, in the order they were met.
    const std::vector<const TWFileSystemPath*>& doneNodes() const { return doneNodes_; }
    // The files that moved (to the Trash or a folder) and where each was before (its node, its
    // old path).
    const std::vector<std::pair<const TWFileSystemPath*, std::string>>& movedFrom() const {
        return movedFrom_;
    }
    const std::vector<NotDone>& notDone() const { return notDone_; }
    bool wasCancelled() const { return cancelled_; }

signals:
    void finished();

private:
    // What the worker hands over of one outcome: nothing that points into the groups.
    struct Outcome {
        void* node = nullptr;
        bool done = false;
        bool lastLink = false;
        std::uint64_t bytes = 0;
        std::string newPath;
        NotDone notDone;
    };
    void handOver(Outcome outcome);
    void takeOutcomes();
    void showProgress();

    TWCleanupAction action_;
    TWFileCommands::ActionPlan plan_;
    TWTrash& trash_;
    QPointer<QWidget> window_;
    std::vector<TWCleanupGroup> groups_;
    TWCleanupRun::Hooks hooks_;
    TWFileDescriptor destination_;
    std::string destinationPath_;
    QPointer<QProgressDialog> progress_;
    QTimer progressTimer_;
    std::thread worker_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<std::uint64_t> bytesDone_{0};
    std::atomic<std::uint64_t> filesDone_{0};
    std::uint64_t bytesToDo_ = 0;
    std::uint64_t filesToDo_ = 0;
    // Handed over by the worker, not yet taken by the main thread.
    std::mutex mutex_;
    std::vector<Outcome> pending_;
    bool takeQueued_ = false;
    bool workerDone_ = false;
    std::uint64_t doneBytes_ = 0;
    std::vector<const TWFileSystemPath*> doneNodes_;
    std::vector<std::pair<const TWFileSystemPath*, std::string>> movedFrom_;
    // The main thread's account.
    int done_ = 0;
    std::vector<NotDone> notDone_;
    bool cancelled_ = false;
};
