#pragma once

#include "engine/TWMainThread.h"
#include "engine/TWParamValue.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchWindow.h"
#include "model/TWCleanupRun.h"
#include "model/TWGroupOfGroups.h"
#include "results/TWFileCommands.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWKindIconProvider.h"
#include "results/TWResultsFileCommands.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTableView;
class TWFileOpener;
class TWFilesTableModel;
class TWPathView;
class TWPathViewModel;
class TWProblemBanners;
class TWPictureComparePane;
class TWRevealService;
class TWRowSelectionModel;
class TWSearchController;
class TWThumbnailLoader;
class TWTrash;
class TWTrashCommand;
class TWLinkCommand;
class TWMoveCommand;

namespace Ui {
class TWResultsWindow;
}

// The results window of one search (layout "search.ui"): it assembles the groups table, the
// files of the selected groups, the path view (TWPathView), the bars about what could not be
// searched or read (TWProblemBanners), the status line with its progress bar and start/stop
// button, and the menu bar and the files table's context menu, and answers their commands:
// selection, columns and icon size here, Move to Trash through TWTrashCommand, Replace with
// Hard Links through TWLinkCommand, Move to Folder through TWMoveCommand, and Save
// Results…, Export as CSV… and Open Results… through TWResultsFileCommands.
//
// Owns its search controller and is that controller's TWSearchWindow. Closing the window
// detaches it from the controller without stopping the search: a running worker and its
// pending end keep the controller alive until the search has finished, and it is freed then.
//
// While a search runs the title says "Searching", the progress bar turns (and fills by the
// bytes read during the contents pass) and the status line shows the search's progress; a
// stop shows "Stopping..." until the run has ended. Afterwards the status line shows the
// summary, or the number and size of the selected files while files are selected.
//
// Menu items carry a tag (property "tag") read by validateMenuItem(): 0 always enabled, 101
// needs a selected row of the files table or a selected column of the path view as the
// current table, 102 a selected row of the files table as the current table, 103 files listed
// in the files table, 104 a search that is not running, 1 to 9 are the column items (checked
// while the column shows). The current table is the table last clicked, or the files table
// after a selection command. Items are validated before a menu opens and before a shortcut
// acts. Main thread only.
//
// Reference files (TWFileSystemPath::isReference) carry a mark in the files table; the select
// commands never select them, and Move to Trash refuses a selection that holds one. Edit ›
// Select by Rule… keeps one file of each listed group by the keep rules and selects the rest;
// File › Save Results… writes the results with those kept marks (TWSavedResults), File ›
// Export as CSV… a row for each file with them (TWResultsCsv), and File › Open Results… asks
// for a file and hands it on through openResultsRequested().
class TWResultsWindowController final : public QMainWindow, public TWSearchWindow {
    Q_OBJECT
public:
    enum class Table { none, groups, files, path };
    static constexpr int kSmallestIconSize = 16;
    static constexpr int kLargestIconSize = 64;
    // Opening more files than this at once is asked first.
    static constexpr int kFilesOpenedWithoutAsking = 10;

    TWResultsWindowController(const std::vector<std::string>& startPaths,
                              const TWSearchParams& searchParams, TWTrash& trash,
                              TWMainThread& mainThread, QWidget* parent = nullptr);
    // A window on saved results, read from `file` and checked again (loadSavedResults): its
    // search is made of the saved start folders and parameters, so Search Again runs it anew.
    TWResultsWindowController(TWLoadedResults loaded, const std::string& file, TWTrash& trash,
                              TWMainThread& mainThread, QWidget* parent = nullptr);
    ~TWResultsWindowController() override;

    void startSearch();

    // TWSearchWindow.
    void setStatusFieldText(const TWStatusText& status) override;
    void setStartStopButtonEnabled(bool enabled) override;
    void searchDidStart() override;
    void searchDidEnd() override;
    void setContentsProgress(std::uint64_t bytesRead, std::uint64_t bytesToRead) override;
    void itemSkipped(const TWSkippedItem& item) override;

    const std::shared_ptr<TWSearchController>& searchController() const { return controller_; }
    QTableView* groupsTable() const;
    QTableView* filesTable() const;
    QTableView* pathTableView() const;
    QProgressBar* progressBar() const;
    TWGroupsTableModel& groupsModel() const { return *groupsModel_; }
    TWFilesTableModel& filesModel() const { return *filesModel_; }
    TWPathViewModel& pathViewModel() const;
    TWRowSelectionModel& filesSelection() const { return *filesSelection_; }
    TWRowSelectionModel& groupsSelection() const { return *groupsSelection_; }
    TWGroupOfGroups& selectedGroups() { return selectedGroups_; }
    TWFileCommands& fileCommands() { return *commands_; }
    Table currentTable() const { return currentTable_; }
    int iconSize() const { return iconSize_; }
    QString statusText() const;
    // The line about start folders that could not be searched; empty when there is none.
    QString startPathProblemsText() const;
    // The line about items the search could not read ("12 items could not be read."), and
    // the list a click on Show List opens, one "PATH: REASON" a line; empty when there is
    // none.
    QString skippedItemsText() const;
    QStringList skippedItemsList() const;
    // Every menu item of the window, and the column items (tags 1 to 9) that the files
    // table's header also offers.
    QList<QAction*> menuItems() const;
    QList<QAction*> columnItems() const;
    QMenu* columnMenu() const { return columnMenu_; }
    QMenu* fileContextMenu() const { return fileContextMenu_; }
    QLineEdit* filterField() const { return filterField_; }
    // The settings keys of the files table's sort and the groups table's order.
    static constexpr const char* kFilesSortColumnKey = "FilesSortColumn";
    static constexpr const char* kFilesSortOrderKey = "FilesSortOrder";
    static constexpr const char* kGroupsOrderKey = "GroupsOrder";

    // Put other services in place (tests); the window does not take ownership.
    void setRevealService(TWRevealService* service);
    void setFileOpener(TWFileOpener* opener) { opener_ = opener; }
    // For tests: the hooks of every later Move to Trash's, Replace with Hard Links's and Move to
    // Folder's run
    // (TWCleanupRun::Hooks).
    void setCleanupHooks(const TWCleanupRun::Hooks& hooks);
    // For tests: what asks for the folder of Move to Folder.
    void setFolderChooser(std::function<QString(QWidget*)> chooser);

    // Asks for the file to save to, export to or open; an empty text when cancelled.
    using FileChooser = TWResultsFileCommands::FileChooser;
    void setFileChooser(FileChooser chooser) { resultsFiles_->setFileChooser(std::move(chooser)); }
    // The file Select by Rule kept in each group it was last used on, and the kept marks of
    // saved results; what Save Results writes as kept.
    const std::unordered_set<const TWFileSystemPath*>& keptFiles() const { return keptFiles_; }
    // The settings key of the last rules used, in the command line's text form.
    static constexpr const char* kKeepRulesKey = "KeepRules";

    // Whether its search runs now, and whether Select by Rule made choices since the results
    // were last saved or opened: what quitting would lose.
    bool isSearching() const;
    bool holdsUnsavedChoices() const { return unsavedChoices_; }

    bool validateMenuItem(QAction* item);
    void validateMenuItems();

public slots:
    void copy();
    void moveFilesToTrash();
    void replaceWithHardLinks();
    void moveFilesToFolder();
    void revealInFinder();
    void openSelectedFiles();
    void invertSelection();
    void selectNewest();
    void selectOldest();
    void selectLargest();
    void selectSmallest();
    // Opens the Select by Rule dialog (window-modal); when it is accepted, applies its rules.
    void selectByRule();
    void selectByRules(const TWKeepRules& rules);
    // Sorts the files table within each group by the column: ascending, or the other way
    // when it is sorted by that column already (a click on its header). Remembered.
    void sortFilesByColumn(int column);
    // View › Sort Groups By: the groups table's order, remembered.
    void setGroupsOrder(TWGroupsTableModel::Order order);
    // Edit › Remove from Results: the selected groups (groups table current) or files (files
    // table current) leave the window and its results; nothing on the disk changes. A group
    // left with fewer than two files goes too.
    void removeFromResults();
    void viewColumnAction(QAction* item);
    void increaseSize();
    void decreaseSize();
    void startStopButtonAction();
    // Re-reads the rows the files table shows, so that a file deleted or moved meanwhile
    // turns red or gray.
    void refreshVisibleFileRows();

signals:
    // After a search has ended and its summary line shows.
    void searchEnded();
    // After the trash command has ended: refused, asked and cancelled, or run (its summary
    // shows in the status line or on a sheet).
    void trashCommandFinished();
    // The same for Replace with Hard Links and for Move to Folder.
    void linkCommandFinished();
    void moveCommandFinished();
    // File › Open Results… chose a file (its path as the file system's bytes, decoded).
    void openResultsRequested(const QString& file);
    // File › Quit: the application is to quit (TWSearchLauncher::mayQuit asks first).
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowDidLoad();
    void grabTableColumns();
    // A search for similar pictures: thumbnails, the picture columns and the compare pane.
    bool isPictureSearch() const;
    // A clean-up command (Trash, links, move) is running.
    bool isCleaningUp() const;
    // The two selected rows, in order, when a picture search has exactly two selected.
    std::optional<std::pair<int, int>> comparedRows() const;
    void updateComparePane();
    void stepComparedPicture(int step);
    // A damaged or unusable digest cache, told once in the line above the tables.
    void updateTitle(bool searching);
    void groupsSelectionDidChange();
    void filesSelectionDidChange();
    void updateSelectionStatus();
    void makeFilesTableCurrent();
    void showFileContextMenu(const QPoint& position);
    void pathTableAction(const QPoint& position);
    void pathTableDoubleAction(const QPoint& position);
    void revealFromFilesTable();
    void revealFromPathTableView();
    void openFiles(const std::vector<TWFileSystemPathRef>& files);
    void applyIconSize();
    void addKeepAndSavedResultsCommands();
    void addSortFilterAndRemoveCommands();
    // Gives the groups table new rows (sorted, filtered or fewer), keeping the selected
    // groups that are still shown selected.
    void regroup(const std::function<void()>& change);
    // The same for a sort or a filter, which keep every group: the selected groups that still
    // show stay selected, and when they all do, the files table only takes their new order.
    void rearrangeGroups(const std::function<void()>& change);
    void detachFromSearch();

    std::unique_ptr<Ui::TWResultsWindow> ui_;
    TWTrash& trash_;
    std::shared_ptr<TWSearchController> controller_;
    TWKindIconProvider kinds_;
    TWGroupOfGroups selectedGroups_;
    TWGroupsTableModel* groupsModel_ = nullptr;
    TWFilesTableModel* filesModel_ = nullptr;
    TWPathView* pathView_ = nullptr;
    TWProblemBanners* banners_ = nullptr;
    TWTrashCommand* trashCommand_ = nullptr;
    TWLinkCommand* linkCommand_ = nullptr;
    TWMoveCommand* moveCommand_ = nullptr;
    TWResultsFileCommands* resultsFiles_ = nullptr;
    TWPictureComparePane* comparePane_ = nullptr;
    TWRowSelectionModel* groupsSelection_ = nullptr;
    TWRowSelectionModel* filesSelection_ = nullptr;
    TWThumbnailLoader* thumbnails_ = nullptr;
    std::unique_ptr<TWFileCommands> commands_;
    TWRevealService* reveal_ = nullptr;
    TWFileOpener* opener_ = nullptr;
    QMenu* columnMenu_ = nullptr;
    QMenu* fileContextMenu_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QList<QAction*> groupsOrderItems_;
    Table currentTable_ = Table::none;
    int iconSize_ = kSmallestIconSize;
    bool stopping_ = false;
    bool selectingGroups_ = false; // a rearrangement sets the groups' selection
    QTimer rowRefreshTimer_;
    std::unordered_set<const TWFileSystemPath*> keptFiles_;
    bool unsavedChoices_ = false;
};
