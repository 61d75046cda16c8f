/*
 * Runs the hard-link command: it takes the selection as a plan, refuses it with an alert in
 * several cases, asks for confirmation, then hands the plan to a TWCleanupOperation and reports
 * the result. Every path through linkSelectedFiles ends in finished: at once, after the question
 * is declined, or after the operation ends; linked carries the summary text. Only one operation
 * runs at a time, held in operation_ until it finishes.
 */
#include "results/TWLinkCommand.h"

#include "model/TWSizeText.h"
#include "results/TWCleanupOperation.h"
#include "results/TWFilesTableModel.h"
#include "results/TWLinkSummary.h"
#include "results/TWWindowAlert.h"

#include <QMessageBox>
#include <QPushButton>

#include <unordered_set>

TWLinkCommand::TWLinkCommand(TWFileCommands& commands, TWFilesTableModel& files, TWTrash& trash,
                             std::function<bool()> comparesContents, QWidget* window)
    : QObject(window), commands_(commands), files_(files), trash_(trash),
      comparesContents_(std::move(comparesContents)), window_(window) {}

// operation_ is null when nothing runs.
TWLinkCommand::~TWLinkCommand() {
    delete operation_; // cancels it and waits for its worker
}

void TWLinkCommand::refuse(const QString& message, const QString& objectName) {
    // Each refusal still emits finished, so the caller learns the command is over.
    showWindowAlert(window_, message, objectName);
    emit finished();
}

void TWLinkCommand::linkSelectedFiles() {
    // A second request while an operation runs is ignored.
    if (operation_)
        return;
    TWFileCommands::ActionPlan plan = commands_.planAction();
    // The checks run in this order, so a selection with reference files gets that alert even if
    // the search did not compare contents.
    if (plan.referenceFiles > 0) {
        refuse(tr("The selection holds %n file(s) in reference folders. Files in reference "
                  "folders are never replaced.",
                  nullptr, plan.referenceFiles),
               QStringLiteral("referenceAlert"));
        return;
    }
    if (plan.nodes.empty()) {
        emit finished();
        return;
    }
    if (!comparesContents_()) {
        refuse(tr("Hard links join identical files only, and this search did not compare the "
                  "files' contents. To link copies, search with \"Contents\"."),
               QStringLiteral("linkNeedsContentsAlert"));
        return;
    }
    // Each group needs one unselected copy for the others to link to.
    if (plan.groupsLosingEveryCopy > 0) {
        refuse(tr("The selection holds every copy of %n group(s). Leave one copy of each group "
                  "unselected: the others become links to it.",
                  nullptr, plan.groupsLosingEveryCopy),
               QStringLiteral("linkEveryCopyAlert"));
        return;
    }
    // The bytes shown are the sum of the selected files' sizes.
    std::uint64_t bytes = 0;
    for (const TWFileSystemPathRef& node : plan.nodes)
        bytes += node->fileSize();
    const int count = static_cast<int>(plan.nodes.size());
    auto* question = new QMessageBox(
        QMessageBox::Question, QString(),
        tr("Replace %n file(s) with hard links to a copy that stays?", nullptr, count),
        QMessageBox::Yes | QMessageBox::Cancel, window_);
    question->setObjectName(QStringLiteral("linkQuestion"));
    question->setInformativeText(
        tr("%n file(s), %1 in all. Each name then shows the same file: a change made through "
           "any of them shows in all.",
           nullptr, count)
            .arg(QString::fromStdString(stringForFileSize(bytes))));
    question->button(QMessageBox::Yes)->setText(tr("Replace"));
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    // Window-modal and opened with open(), so the answer arrives through finished and the message
    // box deletes itself on close.
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // The plan is moved into the slot so it lives until the user answers; any answer but Replace,
    // including Escape, just ends the command.
    connect(question, &QMessageBox::finished, this, [this, question, plan = std::move(plan)] {
        if (question->clickedButton() == question->button(QMessageBox::Yes))
            start(plan);
        else
            emit finished();
    });
    question->open();
}

void TWLinkCommand::start(TWFileCommands::ActionPlan plan) {
    operation_ =
        new TWCleanupOperation(TWCleanupAction::hardLink, std::move(plan), trash_, window_);
    operation_->setHooks(hooks_);
    connect(operation_, &TWCleanupOperation::finished, this, &TWLinkCommand::operationFinished);
    operation_->start();
}

void TWLinkCommand::operationFinished() {
    // The summary and the set of done nodes are read before the operation is scheduled for
    // deletion and forgotten.
    const TWLinkSummary summary =
        TWLinkSummary::of(operation_->doneCount(), operation_->doneBytes(), operation_->notDone());
    std::unordered_set<const TWFileSystemPath*> done(operation_->doneNodes().begin(),
                                                     operation_->doneNodes().end());
    operation_->deleteLater();
    operation_ = nullptr;
    // The files left as they were stay selected.
    files_.forgetAllRows();
    commands_.deselectNodes(done);
    emit linked(summary.text);
    // A sheet with details is shown only when the summary asks for one; finished comes last in
    // every case.
    if (summary.needsSheet)
        showWindowSheet(window_, QStringLiteral("linkAlert"), summary.text, summary.informativeText,
                        summary.detailedText);
    emit finished();
}
