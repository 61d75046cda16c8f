/*
 * The constructor builds the groups to act on from the plan; start() opens the progress dialog and
 * runs TWCleanupRun over them on a worker thread. The worker hands each outcome that is not kept
 * to a mutex-guarded queue, with at most one queued takeOutcomes call pending; that call applies
 * outcomes to nodes on the main thread and, once the worker is done, joins it and emits
 * finished(). A timer polls the atomic counters to move the dialog. Cancel, and destruction too,
 * set one atomic flag that the worker checks.
 */
#include "results/TWCleanupOperation.h"

#include "model/TWFileSystemPath.h"

#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kShowAfterMilliseconds = 400;
constexpr int kProgressIntervalMilliseconds = 100;

} // namespace

TWCleanupOperation::TWCleanupOperation(TWCleanupAction action, TWFileCommands::ActionPlan plan,
                                       TWTrash& trash, QWidget* window)
    : action_(action), plan_(std::move(plan)), trash_(trash), window_(window) {
    std::unordered_set<const TWFileSystemPath*> planned;
    for (const TWFileSystemPathRef& node : plan_.nodes)
        planned.insert(node.get());
    for (std::size_t g = 0; g < plan_.groups.size(); ++g) {
        TWCleanupGroup group;
        // Confirmation of losing every copy applies only to the trash action; a losesEveryCopy
        // list shorter than the groups counts as unconfirmed.
        group.everyCopyConfirmed = action_ == TWCleanupAction::trash &&
                                   g < plan_.losesEveryCopy.size() && plan_.losesEveryCopy[g];
        group.similarPictures = plan_.groups[g]->isPictureGroup();
        for (const TWFileSystemPathRef& node : plan_.groups[g]->fsNodes()) {
            if (node->hasMovedToTrash())
                continue; // moved already: neither goes again nor stays
            if (planned.contains(node.get()))
                group.acting.push_back(TWCleanupMember::of(*node));
            else if (node->exists() && action_ != TWCleanupAction::moveToFolder)
                group.staying.push_back(TWCleanupMember::of(*node)); // a move keeps every copy
        }
        // Only acting members count toward the file share of the progress; a group with none is
        // dropped.
        filesToDo_ += group.acting.size();
        if (!group.acting.empty())
            groups_.push_back(std::move(group));
    }
    bytesToDo_ = TWCleanupRun::bytesToCompare(groups_);
    progressTimer_.setInterval(kProgressIntervalMilliseconds);
    connect(&progressTimer_, &QTimer::timeout, this, &TWCleanupOperation::showProgress);
}

TWCleanupOperation::~TWCleanupOperation() {
    // The flag is set before the join, so the worker stops before its next file instead of
    // finishing the run.
    cancelRequested_ = true;
    if (worker_.joinable())
        worker_.join();
    delete progress_;
}

void TWCleanupOperation::start() {
    QString label = tr("Replacing files with links...");
    if (action_ == TWCleanupAction::trash)
        label = tr("Moving files to the Trash...");
    else if (action_ == TWCleanupAction::moveToFolder)
        label = tr("Moving files...");
    progress_ = new QProgressDialog(label, tr("Cancel"), 0, kProgressSteps, window_);
    progress_->setObjectName(QStringLiteral("trashProgress"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(kShowAfterMilliseconds);
    // With auto close and auto reset off, reaching the maximum neither hides nor rewinds the
    // dialog; takeOutcomes resets it at the end.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancelRequested_ = true; });
    progressTimer_.start();

    // setHooks and setDestination must come before start(), since the worker reads them when it
    // begins.
    worker_ = std::thread([this] {
        TWCleanupRun run(action_, false, trash_);
        run.setHooks(hooks_);
        run.setDestination(destination_.get(), destinationPath_);
        const auto keepGoing = [this](std::uint64_t bytes) {
            // bytesDone_ takes the run's byte count for the timer; the answer turns false once
            // Cancel is requested.
            bytesDone_ = bytes;
            return !cancelRequested_.load();
        };
        const auto report = [this](const TWCleanupOutcome& outcome) {
            if (outcome.kind == TWCleanupOutcome::Kind::kept)
                return;
            Outcome handed;
            // The member was made of this node, which only the main thread touches.
            handed.node = const_cast<void*>(outcome.member->tag);
            handed.done = outcome.kind == TWCleanupOutcome::Kind::done;
            handed.lastLink = outcome.lastLink;
            handed.bytes = outcome.bytes;
            handed.newPath = outcome.newPath;
            handed.notDone = {outcome.member->path, outcome.why, outcome.error,
                              outcome.strandedPath};
            // filesDone_ rises before the hand-over, so the progress counts the file even while
            // the main thread is busy.
            ++filesDone_;
            handOver(std::move(handed));
        };
        for (TWCleanupGroup& group : groups_) {
            if (!cancelRequested_) {
                run.run(group, report, keepGoing);
                continue;
            }
            // Cancelled: the groups left are not even planned.
            for (const TWCleanupMember& member : group.acting) {
                TWCleanupOutcome outcome;
                outcome.member = &member;
                outcome.why = TWCleanupSkip::cancelled;
                // Each member left is still reported as cancelled, so notDone lists every file not
                // acted on.
                report(outcome);
            }
        }
        // workerDone_ is set under the lock together with the queue check, so the last
        // takeOutcomes sees it and finds every outcome already queued.
        std::lock_guard lock(mutex_);
        workerDone_ = true;
        if (!takeQueued_) {
            takeQueued_ = true;
            QMetaObject::invokeMethod(this, &TWCleanupOperation::takeOutcomes,
                                      Qt::QueuedConnection);
        }
    });
}

void TWCleanupOperation::handOver(Outcome outcome) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(outcome));
    // One call takes all that has come by the time it runs: the batches grow while the main
    // thread is busy.
    if (!takeQueued_) {
        takeQueued_ = true;
        QMetaObject::invokeMethod(this, &TWCleanupOperation::takeOutcomes, Qt::QueuedConnection);
    }
}

void TWCleanupOperation::takeOutcomes() {
    std::vector<Outcome> batch;
    bool workerDone = false;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock and working outside it keeps the worker from waiting while nodes
        // are updated.
        batch.swap(pending_);
        takeQueued_ = false;
        workerDone = workerDone_;
    }
    for (Outcome& outcome : batch) {
        if (outcome.done) {
            ++done_;
            doneNodes_.push_back(static_cast<const TWFileSystemPath*>(outcome.node));
            auto* node = static_cast<TWFileSystemPath*>(outcome.node);
            if (action_ == TWCleanupAction::moveToFolder) {
                node->didMoveTo(outcome.newPath);
                doneBytes_ += node->fileSize();
                // On success, notDone.path still carries the member's old path, which movedFrom_
                // keeps beside the node.
                movedFrom_.emplace_back(node, std::move(outcome.notDone.path));
                continue;
            }
            if (action_ != TWCleanupAction::trash) {
                // A link frees the file's blocks only where it replaced the file's last name.
                if (outcome.lastLink)
                    doneBytes_ += outcome.bytes;
                continue;
            }
            // Marking the node as moved makes a later plan skip it, as the constructor's
            // hasMovedToTrash test shows.
            node->didMoveToTrash(outcome.newPath);
            doneBytes_ += node->fileSize();
            movedFrom_.emplace_back(node, std::move(outcome.notDone.path));
            continue;
        }
        cancelled_ = cancelled_ || outcome.notDone.why == TWCleanupSkip::cancelled;
        notDone_.push_back(std::move(outcome.notDone));
    }
    if (!workerDone)
        return;
    // The worker set workerDone_ as its last step, so this join waits only for the thread to
    // return.
    worker_.join();
    progressTimer_.stop();
    if (progress_) {
        progress_->reset(); // also stops it from showing itself later
        progress_->hide();
    }
    emit finished();
}

void TWCleanupOperation::showProgress() {
    if (!progress_)
        return;
    if (progress_->wasCanceled()) {
        cancelRequested_ = true;
        return;
    }
    // By the bytes compared or by the files done, whichever is further: files skipped
    // before any comparison count only as files.
    auto steps = [](std::uint64_t done, std::uint64_t total) {
        // Example: 300 of 1,200 bytes give 250 steps and 2 of 4 files give 500, so 500 is shown.
        return total == 0 ? 0 : static_cast<int>(std::min(done, total) * kProgressSteps / total);
    };
    const int value = std::max(steps(bytesDone_, bytesToDo_), steps(filesDone_, filesToDo_));
    // The value is held below the maximum, so the bar does not look complete while the worker
    // still runs.
    progress_->setValue(std::min(value, kProgressSteps - 1));
}
