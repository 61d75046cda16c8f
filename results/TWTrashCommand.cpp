/*
 * Moves the selected files to the Trash through a chain of checks and questions.
 * moveSelectedFiles() gets a plan from TWFileCommands and refuses files in reference folders;
 * confirmSimilarPictures() guards groups of similar pictures; confirmEveryCopy() asks when a group
 * would lose every copy or many files would go; start() runs a TWCleanupOperation. Each question
 * is a window-modal box whose Yes calls the next step with a copy of the plan. operationFinished()
 * records the moves in the files table, deselects what moved and reports. Refusal, cancel and
 * completion all emit finished(); a call made while an operation runs returns at once without it.
 */
#include "results/TWTrashCommand.h"

#include "model/TWSizeText.h"
#include "results/TWCleanupOperation.h"
#include "results/TWFilesTableModel.h"
#include "results/TWMoveSummary.h"
#include "results/TWWindowAlert.h"

#include <QMessageBox>
#include <QPushButton>

#include <unordered_set>

namespace {
QString sizeText(std::uint64_t bytes) {
    return QString::fromStdString(stringForFileSize(bytes));
}
} // namespace

TWTrashCommand::TWTrashCommand(TWFileCommands& commands, TWFilesTableModel& files, TWTrash& trash,
                               QWidget* window)
    : QObject(window), commands_(commands), files_(files), trash_(trash), window_(window) {}

TWTrashCommand::~TWTrashCommand() {
    delete operation_; // cancels it and waits for its worker
}

// The alert ends the command: finished() is emitted as soon as showWindowAlert() returns.
void TWTrashCommand::refuse(const QString& message, const QString& objectName) {
    showWindowAlert(window_, message, objectName);
    emit finished();
}

void TWTrashCommand::moveSelectedFiles() {
    // One move at a time: a request while one runs is ignored, with no finished().
    if (operation_)
        return;
    TWFileCommands::ActionPlan plan = commands_.planAction();
    if (plan.referenceFiles > 0) {
        refuse(tr("The selection holds %n file(s) in reference folders. Files in reference "
                  "folders are never moved to the Trash.",
                  nullptr, plan.referenceFiles),
               QStringLiteral("referenceAlert"));
        return;
    }
    // An empty selection ends without a question.
    if (plan.nodes.empty()) {
        emit finished();
        return;
    }
    confirmSimilarPictures(std::move(plan));
}

void TWTrashCommand::confirmSimilarPictures(TWFileCommands::ActionPlan plan) {
    // Similar pictures are no copies: what stays is what the user left unselected, and it
    // must be there; the question says what goes and what stays.
    int pictureGroups = 0;
    int picturesToGo = 0;
    QString keptName;
    // The files that go, held by pointer so that each group's files can be looked up while walking
    // them.
    std::unordered_set<const TWFileSystemPath*> going;
    for (const TWFileSystemPathRef& node : plan.nodes)
        going.insert(node.get());
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const TWDuplicateGroup& group = *plan.groups[g];
        if (!group.isPictureGroup())
            continue;
        // A picture group where the plan loses every copy is refused outright rather than asked
        // about, since nothing similar would stay.
        if (g < plan.losesEveryCopy.size() && plan.losesEveryCopy[g]) {
            refuse(tr("The selection holds every picture of a group of similar pictures. "
                      "They are similar, not identical: leave the picture to keep unselected."),
                   QStringLiteral("keepPictureAlert"));
            return;
        }
        ++pictureGroups;
        bool named = false;
        // keptName takes the first file, across all picture groups, that stays and has not gone to
        // the Trash already; the question names it.
        for (const TWFileSystemPathRef& node : group.fsNodes()) {
            if (going.contains(node.get()))
                ++picturesToGo;
            else if (!named && keptName.isEmpty() && !node->hasMovedToTrash())
                keptName = QString::fromStdString(node->displayName()), named = true;
        }
    }
    // Without picture groups the plan goes straight to the every-copy check.
    if (pictureGroups == 0) {
        confirmEveryCopy(std::move(plan));
        return;
    }
    const QString text =
        pictureGroups == 1
            ? tr("Move %n picture(s) to the Trash? They are similar, not identical, to “%1”, "
                 "which is kept.",
                 nullptr, picturesToGo)
                  .arg(keptName)
            : tr("Move %n picture(s) of %1 groups of similar pictures to the Trash? They are "
                 "similar, not identical, to the pictures kept, such as “%2”.",
                 nullptr, picturesToGo)
                  .arg(pictureGroups)
                  .arg(keptName);
    // The plan is copied into the lambda, since it must live on until the box is answered.
    ask(text, QStringLiteral("similarPicturesQuestion"), [this, plan] { confirmEveryCopy(plan); });
}

void TWTrashCommand::confirmEveryCopy(TWFileCommands::ActionPlan plan) {
    const int count = static_cast<int>(plan.nodes.size());
    // Example: with no group losing every copy, a selection of up to kFilesTrashedWithoutAsking
    // files starts at once; one file more brings the many-files question.
    if (plan.groupsLosingEveryCopy == 0 && count <= kFilesTrashedWithoutAsking) {
        start(std::move(plan));
        return;
    }
    std::uint64_t bytes = 0;
    for (const TWFileSystemPathRef& node : plan.nodes)
        bytes += node->fileSize();
    // One question: about the copies that would all go, else about the many files.
    const bool everyCopy = plan.groupsLosingEveryCopy > 0;
    ask(
        everyCopy ? tr("The selection holds every copy of %n group(s). Move them all to the Trash?",
                       nullptr, plan.groupsLosingEveryCopy)
                  : tr("Move %n file(s) to the Trash?", nullptr, count),
        everyCopy ? QStringLiteral("everyCopyQuestion") : QStringLiteral("manyFilesQuestion"),
        [this, plan] { start(plan); },
        tr("%n file(s), %1 in all.", nullptr, count).arg(sizeText(bytes)));
}

void TWTrashCommand::ask(const QString& text, const QString& name, std::function<void()> onYes,
                         const QString& informativeText) {
    // The box is window-modal and shown with open(), so ask() returns at once and the answer
    // arrives through its finished signal.
    auto* question = new QMessageBox(QMessageBox::Warning, QString(), text,
                                     QMessageBox::Yes | QMessageBox::Cancel, window_);
    question->setObjectName(name);
    question->setInformativeText(informativeText);
    question->button(QMessageBox::Yes)->setText(tr("Move to Trash"));
    // Cancel is both the default and the escape button, so Return or Escape moves nothing.
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Any answer but Yes, closing the box included, ends the command with finished();
    // WA_DeleteOnClose frees the box.
    connect(question, &QMessageBox::finished, this, [this, question, onYes = std::move(onYes)] {
        if (question->clickedButton() == question->button(QMessageBox::Yes))
            onYes();
        else
            emit finished();
    });
    question->open();
}

void TWTrashCommand::start(TWFileCommands::ActionPlan plan) {
    // operation_ is set before start(), so moveSelectedFiles() ignores a second move while this
    // one runs.
    operation_ = new TWCleanupOperation(TWCleanupAction::trash, std::move(plan), trash_, window_);
    operation_->setHooks(hooks_);
    connect(operation_, &TWCleanupOperation::finished, this, &TWTrashCommand::operationFinished);
    operation_->start();
}

void TWTrashCommand::operationFinished() {
    // Everything is read from the operation before deleteLater(); clearing operation_ then lets a
    // new move begin.
    const TWMoveSummary summary = TWMoveSummary::of(operation_->doneCount(), operation_->notDone());
    const std::uint64_t movedBytes = operation_->doneBytes();
    for (const auto& [node, formerPath] : operation_->movedFrom())
        files_.noteMovedToTrash(node, formerPath);
    operation_->deleteLater();
    operation_ = nullptr;
    // Moved files turn gray and show "Trash" (as do those moved before); the files that did not
    // move stay selected.
    files_.forgetAllRows();
    // Selected rows whose files are now in the Trash, from this move or an earlier one, are
    // deselected; the rest stay selected.
    std::unordered_set<const TWFileSystemPath*> inTrash;
    for (int row : commands_.selectedRows())
        if (TWFileSystemPath* node = files_.nodeAtRow(row); node && node->hasMovedToTrash())
            inTrash.insert(node);
    commands_.deselectNodes(inTrash);
    // The status line tells what went, also under a sheet about what did not.
    QString status = summary.text;
    // The space freed is added only when some bytes moved.
    if (movedBytes > 0)
        status += QLatin1Char(' ') + tr("Emptying the Trash frees %1.").arg(sizeText(movedBytes));
    emit moved(status);
    // A sheet opens only when the summary asks for one; the status line is sent either way.
    if (summary.needsSheet)
        showWindowSheet(window_, QStringLiteral("trashAlert"), summary.text,
                        summary.informativeText, summary.detailedText);
    emit finished();
}
