#pragma once

#include "results/TWFileCommands.h"
#include "results/TWKeptCopyCheck.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QProgressDialog;
class QWidget;
class TWTrash;

// One run of the trash command, after the selection has been planned (and a move of every
// copy of a group confirmed): first the kept-copy check, then the moves.
//
// check() compares, on a worker thread, each group's files that go with the copies that stay
// (TWKeptCopyCheck), while a window-modal progress dialog with Cancel shows once it takes
// longer than a moment; checked() follows on the main thread. moveFiles() then moves the files
// of the groups that passed, on the main thread a batch at a time so that the window keeps
// drawing, under the same dialog. Just before each move the file is checked once more to be
// what the search saw, and so is the copy its group keeps; the first file that is not, or
// that the Trash refuses, ends the moves. finished() tells how it ended.
//
// Nodes are only touched on the main thread; the worker sees paths and the attributes the
// search saw. Destroying the operation cancels it and waits for the worker.
class TWTrashOperation final : public QObject {
    Q_OBJECT
public:
    enum class Status {
        moved,           // every file that was to go is in the Trash
        failed,          // the Trash refused `path`
        movingFileChanged, // `path` has changed since the search; not moved
        keptCopyChanged, // the copy kept for `group` changed just before a move
        cancelled,
    };
    struct Result {
        Status status = Status::moved;
        std::string path;
        TWDuplicateGroupRef group;
        int movedCount = 0;
    };
    struct Refusal {
        TWDuplicateGroupRef group;
        TWKeptCopyCheck::Verdict verdict;
        std::string path; // the changed file, for movingFileChanged
    };

    TWTrashOperation(TWFileCommands::TrashPlan plan, TWTrash& trash, QWidget* window);
    ~TWTrashOperation() override;

    void check();
    // The groups whose files may not go, in row order; valid after checked().
    const std::vector<Refusal>& refusals() const { return refusals_; }
    bool wasCancelled() const { return cancelled_; }
    // How many planned files belong to groups that passed the check.
    int movableCount() const;
    // Moves the files of the groups that passed.
    void moveFiles();

signals:
    void checked();
    void finished(const TWTrashOperation::Result& result);

private:
    struct GroupState {
        TWDuplicateGroupRef group;
        std::vector<TWFileSystemPathRef> moving;
        std::vector<TWFileSystemPathRef> staying;
        TWFileSystemPathRef kept; // after the check: the copy that stays
        bool passed = false;
    };
    void checkDone(std::vector<TWKeptCopyCheck::Answer> answers);
    // Cancel pressed, or the dialog cancelled otherwise; tells the worker too.
    bool isCancelRequested();
    void showProgress();
    void moveBatch();
    void finish(Result result);

    TWFileCommands::TrashPlan plan_;
    TWTrash& trash_;
    QPointer<QWidget> window_;
    std::vector<GroupState> groups_;
    std::vector<Refusal> refusals_;
    QPointer<QProgressDialog> progress_;
    QTimer progressTimer_;
    std::thread worker_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<std::uint64_t> bytesCompared_{0};
    std::uint64_t bytesToCompare_ = 0;
    bool cancelled_ = false;
    // Moving.
    std::vector<std::pair<TWFileSystemPathRef, std::size_t>> queue_; // node, group state
    std::size_t next_ = 0;
    Result result_;
};

Q_DECLARE_METATYPE(TWTrashOperation::Result)
