#pragma once

#include "model/TWCleanupRun.h"
#include "results/TWFileCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class TWCleanupOperation;
class TWFilesTableModel;
class TWTrash;

// Move to Folder… in a results window: the selected files move into a folder the user
// chooses, through the clean-up core (each still the version the search saw, moved by its held
// folder, never over anything: a taken name becomes "NAME (2).EXT", and what moved is checked
// and put back when it was not that version). Nothing is lost by a move, so no copy has to
// stay and every copy of a group may go; but a move never crosses file systems, which would
// be a copy and a delete. Files in reference folders are never moved.
//
// Moved rows stay in the list and show their new folder; the files that did not move stay
// selected, moved() tells the status line, and a sheet names the files that did not move with
// the reason. finished() ends every run of the command. Main thread only.
class TWMoveCommand final : public QObject {
    Q_OBJECT
public:
    // Asks for the folder to move to; an empty text when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent)>;

    TWMoveCommand(TWFileCommands& commands, TWFilesTableModel& files, TWTrash& trash,
                  QWidget* window);
    ~TWMoveCommand() override;

    void setHooks(TWCleanupRun::Hooks hooks) { hooks_ = std::move(hooks); }
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    void moveSelectedFiles();
    bool isRunning() const { return !operation_.isNull(); }

signals:
    void moved(const QString& statusLine);
    void finished();

private:
    void refuse(const QString& message, const QString& objectName);
    void operationFinished();
    static QString chooseWithDialog(QWidget* parent);

    TWFileCommands& commands_;
    TWFilesTableModel& files_;
    TWTrash& trash_;
    QWidget* window_;
    TWCleanupRun::Hooks hooks_;
    FolderChooser chooser_ = &TWMoveCommand::chooseWithDialog;
    QPointer<TWCleanupOperation> operation_;
    QString folderName_; // of the run going on
};
