/*
 * Runs Move to Folder. moveSelectedFiles plans from the selection, refuses reference files, asks
 * for a folder through chooser_, opens that folder, and hands the plan and the open folder to a
 * TWCleanupOperation. operationFinished reads the results, releases the operation, refreshes rows
 * and selection, and reports. While operation_ is set a run is going, and a new request is
 * ignored. Each refusal and each empty plan or choice emits finished, as operationFinished does.
 */
#include "results/TWMoveCommand.h"

#include "platform/TWDisplayText.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWPathText.h"
#include "results/TWCleanupOperation.h"
#include "results/TWFilesTableModel.h"
#include "results/TWMoveSummary.h"
#include "results/TWWindowAlert.h"

#include <fcntl.h>

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <unordered_set>

TWMoveCommand::TWMoveCommand(TWFileCommands& commands, TWFilesTableModel& files, TWTrash& trash,
                             QWidget* window)
    : QObject(window), commands_(commands), files_(files), trash_(trash), window_(window) {}

TWMoveCommand::~TWMoveCommand() {
    delete operation_; // cancels it and waits for its worker
}

void TWMoveCommand::refuse(const QString& message, const QString& objectName) {
    showWindowAlert(window_, message, objectName);
    emit finished();
}

void TWMoveCommand::moveSelectedFiles() {
    // A call while a run is going returns without emitting finished; the running one will emit it.
    if (operation_)
        return;
    TWFileCommands::ActionPlan plan = commands_.planAction();
    if (plan.referenceFiles > 0) {
        refuse(tr("The selection holds %n file(s) in reference folders. Files in reference "
                  "folders are never moved.",
                  nullptr, plan.referenceFiles),
               QStringLiteral("referenceAlert"));
        return;
    }
    // An empty plan with no reference files has nothing to move, so the command ends without a
    // message.
    if (plan.nodes.empty()) {
        emit finished();
        return;
    }
    // chooser_ is the file dialog unless setFolderChooser replaced it.
    const QString folder = chooser_(window_);
    if (folder.isEmpty()) {
        emit finished();
        return;
    }
    // Held from here to the end of the run: whatever is renamed meanwhile, the files go where
    // the user chose.
    const std::string path = QFile::encodeName(folder).toStdString();
    // O_DIRECTORY makes the open fail when the chosen path is not a folder.
    TWFileDescriptor held(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held) {
        refuse(tr("The folder %1 cannot be opened: %2")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))),
               QStringLiteral("moveFolderAlert"));
        return;
    }
    // Only the folder's last name is kept, as display text, for the summary's headlines.
    folderName_ = QString::fromStdString(displayTextForBytes(TWPathText::lastName(path)));
    operation_ =
        new TWCleanupOperation(TWCleanupAction::moveToFolder, std::move(plan), trash_, window_);
    operation_->setHooks(hooks_);
    operation_->setDestination(std::move(held), path);
    connect(operation_, &TWCleanupOperation::finished, this, &TWMoveCommand::operationFinished);
    operation_->start();
}

void TWMoveCommand::operationFinished() {
    // The summary and the done set are read from the operation before it is released.
    const TWMoveSummary summary =
        TWMoveSummary::toFolder(operation_->doneCount(), folderName_, operation_->notDone());
    std::unordered_set<const TWFileSystemPath*> done(operation_->doneNodes().begin(),
                                                     operation_->doneNodes().end());
    operation_->deleteLater();
    // Clearing operation_ makes isRunning false before the signals go out, so a slot receiving
    // finished may start another run.
    operation_ = nullptr;
    // Moved rows show their new folder; the files that did not move stay selected.
    files_.forgetAllRows();
    // Only the moved files are deselected.
    commands_.deselectNodes(done);
    emit moved(summary.text);
    if (summary.needsSheet)
        showWindowSheet(window_, QStringLiteral("moveAlert"), summary.text, summary.informativeText,
                        summary.detailedText);
    emit finished();
}

QString TWMoveCommand::chooseWithDialog(QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent, tr("Move to Folder"));
}
