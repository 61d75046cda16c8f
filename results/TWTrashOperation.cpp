/*
 * Turns a trash plan into clean-up groups, moves their files on a worker thread and brings each
 * outcome back to the main thread. The constructor splits every planned group into files that go
 * and files that stay, and totals files and bytes. start() opens the progress dialog and starts
 * the worker; the worker passes each non-kept outcome to handOver, which queues at most one
 * pending takeOutcomes call. takeOutcomes applies the outcomes to the nodes and, once the worker
 * has set workerDone_, joins it and emits finished(). showProgress runs on a timer and reads only
 * the atomic counters the worker writes.
 */
#include "results/TWTrashOperation.h"

#include "model/TWFileSystemPath.h"

#include <QProgressDialog>
#include <QWidget>
#include <algorithm>
#include <unordered_set>

namespace {

// The dialog's range is 0 to this; showProgress scales done over total onto it.
constexpr int kProgressSteps = 1000;
constexpr int kShowAfterMilliseconds = 400;
constexpr int kProgressIntervalMilliseconds = 100;

} // namespace

TWTrashOperation::TWTrashOperation(TWFileCommands::TrashPlan plan, TWTrash& trash, QWidget* window)
    : plan_(std::move(plan)), trash_(trash), window_(window) {
    // Node addresses of the selected files, so each group member is tested against the plan in
    // constant time.
    std::unordered_set<const TWFileSystemPath*> planned;
    for (const TWFileSystemPathRef& node : plan_.nodes)
        planned.insert(node.get());
    for (std::size_t g = 0; g < plan_.groups.size(); ++g) {
        TWCleanupGroup group;
        // A group index past the end of losesEveryCopy counts as not confirmed.
        group.everyCopyConfirmed = g < plan_.losesEveryCopy.size() && plan_.losesEveryCopy[g];
        group.similarPictures = plan_.groups[g]->isPictureGroup();
        for (const TWFileSystemPathRef& node : plan_.groups[g]->fsNodes()) {
            if (node->hasMovedToTrash())
                continue; // moved already: neither goes again nor stays
            if (planned.contains(node.get()))
                group.acting.push_back(TWCleanupMember::of(*node));
            else if (node->exists())
                group.staying.push_back(TWCleanupMember::of(*node));
        }
        filesToDo_ += group.acting.size();
        // A group with nothing to move is dropped, so the worker never runs it; it added zero to
        // filesToDo_ just above.
        if (!group.acting.empty())
            groups_.push_back(std::move(group));
    }
    // Taken over the kept groups only, the same groups the worker runs.
    bytesToDo_ = TWCleanupRun::bytesToCompare(groups_);
    progressTimer_.setInterval(kProgressIntervalMilliseconds);
    connect(&progressTimer_, &QTimer::timeout, this, &TWTrashOperation::showProgress);
}

TWTrashOperation::~TWTrashOperation() {
    // Set before the join so that a running worker stops at its next keepGoing check or group,
    // rather than the destructor waiting out the whole run.
    cancelRequested_ = true;
    if (worker_.joinable())
        worker_.join();
    delete progress_;
}

void TWTrashOperation::start() {
    progress_ = new QProgressDialog(tr("Moving files to the Trash..."), tr("Cancel"), 0,
                                    kProgressSteps, window_);
    progress_->setObjectName(QStringLiteral("trashProgress"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(kShowAfterMilliseconds);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; only takeOutcomes does that.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    // Cancel only raises the flag; the worker sees it in keepGoing or before its next group, and
    // outcomes keep arriving until it ends.
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancelRequested_ = true; });
    progressTimer_.start();

    worker_ = std::thread([this] {
        TWCleanupRun run(TWCleanupAction::trash, false, trash_);
        run.setHooks(hooks_);
        const auto keepGoing = [this](std::uint64_t bytes) {
            bytesDone_ = bytes;
            return !cancelRequested_.load();
        };
        const auto report = [this](const TWCleanupOutcome& outcome) {
            // A kept file is reported neither as moved nor as not moved, so it appears in neither
            // list.
            if (outcome.kind == TWCleanupOutcome::Kind::kept)
                return;
            Outcome handed;
            // The member was made of this node, which only the main thread touches.
            handed.node = const_cast<void*>(outcome.member->tag);
            handed.moved = outcome.kind == TWCleanupOutcome::Kind::done;
            handed.newPath = outcome.newPath;
            handed.notMoved = {outcome.member->path, outcome.why, outcome.error,
                               outcome.strandedPath};
            ++filesDone_;
            handOver(std::move(handed));
        };
        for (TWCleanupGroup& group : groups_) {
            // Cancel is checked between groups here, and inside a group through keepGoing.
            if (!cancelRequested_) {
                run.run(group, report, keepGoing);
                continue;
            }
            // Cancelled: the groups left are not even planned.
            for (const TWCleanupMember& member : group.acting) {
                // Each acting member of a group left over gets a cancelled outcome, so it lands in
                // notMoved_ and sets cancelled_.
                TWCleanupOutcome outcome;
                outcome.member = &member;
                outcome.why = TWCleanupSkip::cancelled;
                report(outcome);
            }
        }
        // workerDone_ is set under the same lock and takeQueued_ test as handOver, so a last
        // takeOutcomes call always follows it, even when every outcome has already been taken.
        std::lock_guard lock(mutex_);
        workerDone_ = true;
        if (!takeQueued_) {
            takeQueued_ = true;
            QMetaObject::invokeMethod(this, &TWTrashOperation::takeOutcomes, Qt::QueuedConnection);
        }
    });
}

void TWTrashOperation::handOver(Outcome outcome) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(outcome));
    // One call takes all that has come by the time it runs: the batches grow while the main
    // thread is busy.
    if (!takeQueued_) {
        takeQueued_ = true;
        QMetaObject::invokeMethod(this, &TWTrashOperation::takeOutcomes, Qt::QueuedConnection);
    }
}

void TWTrashOperation::takeOutcomes() {
    std::vector<Outcome> batch;
    bool workerDone = false;
    {
        std::lock_guard lock(mutex_);
        // The swap takes everything handed over so far and leaves pending_ empty for the worker.
        batch.swap(pending_);
        // Cleared under the same lock, so an outcome handed over after this point queues a new
        // call.
        takeQueued_ = false;
        workerDone = workerDone_;
    }
    for (Outcome& outcome : batch) {
        if (outcome.moved) {
            auto* node = static_cast<TWFileSystemPath*>(outcome.node);
            node->didMoveToTrash(outcome.newPath);
            ++moved_;
            movedBytes_ += node->fileSize();
            // notMoved.path holds the member's path from before the move, so it records where the
            // file was.
            movedFrom_.emplace_back(node, std::move(outcome.notMoved.path));
            continue;
        }
        // One cancelled outcome marks the whole run as cancelled.
        cancelled_ = cancelled_ || outcome.notMoved.why == TWCleanupSkip::cancelled;
        notMoved_.push_back(std::move(outcome.notMoved));
    }
    // While the worker is still running, a later queued call does the finishing.
    if (!workerDone)
        return;
    // workerDone_ is the worker's last step, so this waits at most for its lambda to return.
    worker_.join();
    progressTimer_.stop();
    if (progress_) {
        progress_->reset(); // also stops it from showing itself later
        progress_->hide();
    }
    emit finished();
}

void TWTrashOperation::showProgress() {
    if (!progress_)
        return;
    if (progress_->wasCanceled()) {
        cancelRequested_ = true;
        return;
    }
    // By the bytes compared or by the files done, whichever is further: files skipped
    // before any comparison count only as files.
    auto steps = [](std::uint64_t done, std::uint64_t total) {
        // With a total of zero the step is 0 rather than a division by zero; done is capped at
        // total. For example, 3 of 8 files gives 3 * 1000 / 8 = 375.
        return total == 0 ? 0 : static_cast<int>(std::min(done, total) * kProgressSteps / total);
    };
    const int value = std::max(steps(bytesDone_, bytesToDo_), steps(filesDone_, filesToDo_));
    // Held at 999, so the bar never looks full before takeOutcomes hides the dialog.
    progress_->setValue(std::min(value, kProgressSteps - 1));
}
