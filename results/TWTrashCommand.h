#pragma once

#include "model/TWCleanupRun.h"
#include "results/TWFileCommands.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TWFilesTableModel;
class TWTrash;
class TWCleanupOperation;

// Move to Trash in a results window, from the selection to the line that says what went.
//
// The selection is planned first (TWFileCommands::planAction): a reference file in it
// refuses the whole command; a group of similar pictures of which every picture is selected
// is refused, and otherwise the user is asked once, naming a picture that stays; moving every
// copy of a group, or more than kFilesTrashedWithoutAsking files, is asked once with their
// count and size. Then a TWCleanupOperation checks and moves the files through the clean-up
// core. Moved rows turn into Trash rows, the files that did not move stay selected, moved()
// tells the status line, and a sheet names the files that did not move. finished() ends every
// run of the command, refused, cancelled or done. Main thread only.
class TWTrashCommand final : public QObject {
    Q_OBJECT
public:
    // Moving more files than this to the Trash is asked first, with their count and size.
    static constexpr int kFilesTrashedWithoutAsking = 10;

    TWTrashCommand(TWFileCommands& commands, TWFilesTableModel& files, TWTrash& trash,
                   QWidget* window);
    ~TWTrashCommand() override;

    // For tests: the hooks of every later run (TWCleanupRun::Hooks).
    void setHooks(TWCleanupRun::Hooks hooks) { hooks_ = std::move(hooks); }

    // Moves the selected files, asking first where it must. Nothing while a run is going on.
    void moveSelectedFiles();
    bool isRunning() const { return !operation_.isNull(); }

signals:
    // Files moved: the status line saying what went and what emptying the Trash frees.
    void moved(const QString& statusLine);
    void finished();

private:
    void confirmSimilarPictures(TWFileCommands::ActionPlan plan);
    void confirmEveryCopy(TWFileCommands::ActionPlan plan);
    void ask(const QString& text, const QString& name, std::function<void()> onYes,
             const QString& informativeText = QString());
    void start(TWFileCommands::ActionPlan plan);
    void operationFinished();
    void refuse(const QString& message, const QString& objectName);

    TWFileCommands& commands_;
    TWFilesTableModel& files_;
    TWTrash& trash_;
    QWidget* window_;
    TWCleanupRun::Hooks hooks_;
    QPointer<TWCleanupOperation> operation_;
};
