#include "results/TWTrashOperation.h"

#include "platform/TWTrash.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWidget>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kShowAfterMilliseconds = 400;
constexpr int kProgressIntervalMilliseconds = 100;
// A batch of moves ends after this long, so that the window draws between batches.
constexpr int kBatchMilliseconds = 30;

TWKeptCopyCheck::Item itemOf(TWFileSystemPath& node) {
    auto recorded = node.recordedFolder();
    return {node.absolutePath(), node.seenStat(), recorded, recorded ? node.fileSize() : 0};
}

} // namespace

TWTrashOperation::TWTrashOperation(TWFileCommands::TrashPlan plan, TWTrash& trash,
                                   QWidget* window)
    : plan_(std::move(plan)), trash_(trash), window_(window) {
    std::unordered_set<const TWFileSystemPath*> planned;
    for (const TWFileSystemPathRef& node : plan_.nodes)
        planned.insert(node.get());
    for (const TWDuplicateGroupRef& group : plan_.groups) {
        GroupState state;
        state.group = group;
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            if (node->isInTrash(trash_))
                continue; // already moved: neither goes again nor stays
            if (planned.contains(node.get()))
                state.moving.push_back(node);
            else if (node->exists())
                state.staying.push_back(node);
        }
        groups_.push_back(std::move(state));
    }
    progressTimer_.setInterval(kProgressIntervalMilliseconds);
    connect(&progressTimer_, &QTimer::timeout, this, &TWTrashOperation::showProgress);
}

TWTrashOperation::~TWTrashOperation() {
    cancelRequested_ = true;
    if (worker_.joinable())
        worker_.join();
    delete progress_;
}

void TWTrashOperation::check() {
    // Groups that lose every copy were confirmed by the user: nothing stays to compare with.
    std::vector<TWKeptCopyCheck::Group> questions;
    for (const GroupState& state : groups_) {
        TWKeptCopyCheck::Group question;
        if (!state.staying.empty() && !state.moving.empty()) {
            for (const TWFileSystemPathRef& node : state.moving)
                question.moving.push_back(itemOf(*node));
            for (const TWFileSystemPathRef& node : state.staying)
                question.staying.push_back(itemOf(*node));
        }
        questions.push_back(std::move(question));
    }
    bytesToCompare_ = TWKeptCopyCheck::bytesToCompare(questions);

    progress_ = new QProgressDialog(tr("Comparing the copies that stay with the files to be "
                                       "moved..."),
                                    tr("Cancel"), 0, kProgressSteps, window_);
    progress_->setObjectName(QStringLiteral("trashProgress"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(kShowAfterMilliseconds);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancelRequested_ = true; });
    progressTimer_.start();

    worker_ = std::thread([this, questions = std::move(questions)] {
        auto answers = TWKeptCopyCheck::check(questions, [this](std::uint64_t done) {
            bytesCompared_ = done;
            return !cancelRequested_.load();
        });
        QMetaObject::invokeMethod(
            this, [this, answers = std::move(answers)]() mutable { checkDone(std::move(answers)); },
            Qt::QueuedConnection);
    });
}

bool TWTrashOperation::isCancelRequested() {
    if (progress_ && progress_->wasCanceled())
        cancelRequested_ = true;
    return cancelRequested_;
}

void TWTrashOperation::showProgress() {
    if (!progress_ || isCancelRequested())
        return;
    std::uint64_t total = 0, done = 0;
    if (worker_.joinable()) {
        total = bytesToCompare_;
        done = std::min(bytesCompared_.load(), total);
    } else {
        total = queue_.size();
        done = next_;
    }
    int value = total == 0 ? 0 : static_cast<int>(done * kProgressSteps / total);
    progress_->setValue(std::min(value, kProgressSteps - 1));
}

void TWTrashOperation::checkDone(std::vector<TWKeptCopyCheck::Answer> answers) {
    worker_.join();
    progressTimer_.stop();
    // Cancel pressed as the last comparison ended still means that nothing moves.
    cancelled_ = isCancelRequested();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        GroupState& state = groups_[g];
        const TWKeptCopyCheck::Answer& answer = answers[g];
        if (answer.verdict == TWKeptCopyCheck::Verdict::cancelled) {
            cancelled_ = true;
            continue;
        }
        bool nothingToCompare = state.staying.empty() || state.moving.empty();
        if (nothingToCompare || answer.verdict == TWKeptCopyCheck::Verdict::kept) {
            state.passed = true;
            if (!nothingToCompare)
                state.kept = state.staying[static_cast<std::size_t>(answer.keptIndex)];
            continue;
        }
        Refusal refusal{state.group, answer.verdict, {}};
        if (answer.verdict == TWKeptCopyCheck::Verdict::movingFileChanged)
            refusal.path = state.moving[static_cast<std::size_t>(answer.changedIndex)]
                               ->absolutePath();
        refusals_.push_back(std::move(refusal));
    }
    if (progress_) {
        progress_->reset(); // also stops it from showing itself later
        progress_->hide();
    }
    emit checked();
}

int TWTrashOperation::movableCount() const {
    int count = 0;
    for (const GroupState& state : groups_)
        if (state.passed)
            count += static_cast<int>(state.moving.size());
    return count;
}

void TWTrashOperation::moveFiles() {
    // In row order, as planned, skipping the groups that did not pass.
    std::unordered_map<const TWDuplicateGroup*, std::size_t> stateOf;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        stateOf[groups_[g].group.get()] = g;
    std::unordered_set<const TWFileSystemPath*> moving;
    for (const GroupState& state : groups_)
        if (state.passed)
            for (const TWFileSystemPathRef& node : state.moving)
                moving.insert(node.get());
    for (const TWDuplicateGroupRef& group : plan_.groups)
        for (const TWFileSystemPathRef& node : group->fsNodes())
            if (moving.contains(node.get()))
                queue_.emplace_back(node, stateOf[group.get()]);
    // The planned order is row order; a group's members are rows in the group's order.
    if (progress_) {
        progress_->setLabelText(tr("Moving files to the Trash..."));
        progress_->setValue(0);
    }
    progressTimer_.start();
    QMetaObject::invokeMethod(this, &TWTrashOperation::moveBatch, Qt::QueuedConnection);
}

void TWTrashOperation::moveBatch() {
    QElapsedTimer batch;
    batch.start();
    while (next_ < queue_.size()) {
        if (isCancelRequested()) {
            result_.status = Status::cancelled;
            finish(result_);
            return;
        }
        const auto& [node, g] = queue_[next_];
        const GroupState& state = groups_[g];
        ++next_;
        if (!node->exists())
            continue; // gone meanwhile: nothing to move
        if (node->isInTrash(trash_)) {
            ++result_.movedCount;
            continue;
        }
        if (!node->isUnchangedSinceSeen()) {
            result_.status = Status::movingFileChanged;
            result_.path = node->absolutePath();
            finish(result_);
            return;
        }
        if (state.kept && !state.kept->isUnchangedSinceSeen()) {
            result_.status = Status::keptCopyChanged;
            result_.group = state.group;
            finish(result_);
            return;
        }
        if (!node->movedToTrash(trash_)) {
            result_.status = Status::failed;
            result_.path = node->absolutePath();
            finish(result_);
            return;
        }
        ++result_.movedCount;
        if (batch.elapsed() >= kBatchMilliseconds)
            break;
    }
    if (next_ < queue_.size()) {
        QMetaObject::invokeMethod(this, &TWTrashOperation::moveBatch, Qt::QueuedConnection);
        return;
    }
    result_.status = Status::moved;
    finish(result_);
}

void TWTrashOperation::finish(Result result) {
    progressTimer_.stop();
    if (progress_) {
        progress_->reset();
        progress_->hide();
    }
    emit finished(result);
}
