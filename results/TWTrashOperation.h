#pragma once

#include "model/TWCleanupRun.h"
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

// One run of the trash command, after the selection has been planned (and a move of every
// copy of a group confirmed), through the clean-up core (TWCleanupRun).
//
// Each planned group becomes a TWCleanupGroup: its selected files go, its other files stay
// (those already moved to the Trash, and those gone, neither go nor stay), in the group's
// order. A worker thread checks and moves them group by group, file by file, while a
// window-modal progress dialog with Cancel shows once it takes longer than a moment. A file
// that is not moved is that file's alone: the run goes on with the others, and Cancel stops it
// before the next file. The outcomes reach the main thread in batches, where the node of each
// file moved follows it into the Trash; finished() follows the last.
//
// Nodes are only touched on the main thread; the worker sees the members, values made of them
// before it starts (the operation holds the groups, and so the nodes behind the members).
// Destroying the operation cancels it and waits for the worker.
class TWTrashOperation final : public QObject {
    Q_OBJECT
public:
    // A file that was not moved, and why.
    struct NotMoved {
        std::string path;
        TWCleanupSkip why = TWCleanupSkip::none;
        int error = 0;            // errno, where a call failed
        std::string strandedPath; // what moved in its place and could not be put back
    };

    TWTrashOperation(TWFileCommands::TrashPlan plan, TWTrash& trash, QWidget* window);
    ~TWTrashOperation() override;

    // For tests: hooks of the run (TWCleanupRun::Hooks), set before start().
    void setHooks(TWCleanupRun::Hooks hooks) { hooks_ = std::move(hooks); }
    void start();

    // After finished(): how many files went, which did not, in the order they were met, and
    // whether Cancel stopped the run.
    int movedCount() const { return moved_; }
    // The bytes of the files that went, and where each was before (its node, its old path).
    std::uint64_t movedBytes() const { return movedBytes_; }
    const std::vector<std::pair<const TWFileSystemPath*, std::string>>& movedFrom() const {
        return movedFrom_;
    }
    const std::vector<NotMoved>& notMoved() const { return notMoved_; }
    bool wasCancelled() const { return cancelled_; }

signals:
    void finished();

private:
    // What the worker hands over of one outcome: nothing that points into the groups.
    struct Outcome {
        void* node = nullptr;
        bool moved = false;
        std::string newPath;
        NotMoved notMoved;
    };
    void handOver(Outcome outcome);
    void takeOutcomes();
    void showProgress();

    TWFileCommands::TrashPlan plan_;
    TWTrash& trash_;
    QPointer<QWidget> window_;
    std::vector<TWCleanupGroup> groups_;
    TWCleanupRun::Hooks hooks_;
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
    std::uint64_t movedBytes_ = 0;
    std::vector<std::pair<const TWFileSystemPath*, std::string>> movedFrom_;
    // The main thread's account.
    int moved_ = 0;
    std::vector<NotMoved> notMoved_;
    bool cancelled_ = false;
};
