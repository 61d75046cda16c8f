#pragma once

#include "model/TWCleanupRun.h"
#include "results/TWFileCommands.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TWCleanupOperation;
class TWFilesTableModel;
class TWTrash;

// Replace with Hard Links in a results window: each selected file becomes another name of a
// copy of it that stays, through the clean-up core as the command line's --link=hard does
// (the same checks: still the version the search saw, the same bytes now as the copy it is
// linked to, an exchange of names checked and undone when what moved was not that version).
//
// Refused before anything is touched: a selection holding a reference file; a search that did
// not compare contents (hard links join identical files only, so names, sizes or similar
// pictures never make one); and a group whose every copy is selected (one must stay for the
// others to become links to it). Otherwise the user is asked once, with the count and what
// linking means. Afterwards linked() tells the status line what was replaced and what that
// frees, the files left as they were stay selected, and a sheet names them with the reason.
// finished() ends every run of the command. Main thread only.
class TWLinkCommand final : public QObject {
    Q_OBJECT
public:
    // `comparesContents` tells whether the window's search compared the files' bytes.
    TWLinkCommand(TWFileCommands& commands, TWFilesTableModel& files, TWTrash& trash,
                  std::function<bool()> comparesContents, QWidget* window);
    ~TWLinkCommand() override;

    void setHooks(TWCleanupRun::Hooks hooks) { hooks_ = std::move(hooks); }

    void linkSelectedFiles();
    bool isRunning() const { return !operation_.isNull(); }

signals:
    void linked(const QString& statusLine);
    void finished();

private:
    void refuse(const QString& message, const QString& objectName);
    void start(TWFileCommands::ActionPlan plan);
    void operationFinished();

    TWFileCommands& commands_;
    TWFilesTableModel& files_;
    TWTrash& trash_;
    std::function<bool()> comparesContents_;
    QWidget* window_;
    TWCleanupRun::Hooks hooks_;
    QPointer<TWCleanupOperation> operation_;
};
