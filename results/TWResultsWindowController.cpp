/*
 * Runs the results window of one search: a groups table, a files table listing the members of the
 * selected groups, a path view, a picture compare pane, the problem banners and the menus. It
 * holds the search controller in controller_ and registers itself with setWindow, so the search
 * reports back to it until detachFromSearch drops the controller. Selection flows one way: the
 * groups selection fills selectedGroups_, which the files model reads between beginRefill and
 * endRefill. The files selection then drives the status line, the compare pane and the path view.
 * currentTable_ records which table the user last clicked and decides what reveal, trash and
 * removal act on, while menu items are enabled by their tag in validateMenuItem, run when a menu
 * opens and before each shortcut. keptFiles_, the files Select by Rule keeps, is shared by
 * reference with the results-file commands.
 */
#include "results/TWResultsWindowController.h"

#include "engine/TWSearchController.h"
#include "model/TWSizeText.h"
#include "platform/TWDisplayText.h"
#include "platform/TWPathText.h"
#include "platform/TWTrash.h"
#include "results/TWFileOpener.h"
#include "results/TWFilesTableDelegate.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWKeepRuleDialog.h"
#include "results/TWLinkCommand.h"
#include "results/TWMoveCommand.h"
#include "results/TWPathView.h"
#include "results/TWPathViewModel.h"
#include "results/TWPictureComparePane.h"
#include "results/TWProblemBanners.h"
#include "results/TWResultsFileCommands.h"
#include "results/TWRevealService.h"
#include "results/TWRowSelectionModel.h"
#include "results/TWStatusTextTranslation.h"
#include "results/TWThumbnailLoader.h"
#include "results/TWTrashCommand.h"
#include "results/TWWindowAlert.h"
#include "ui_search.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSettings>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

// Tags of menu items built in this file; validateMenuItem reads any tag not listed here as a
// files-table column number, so none of these values may be used as a column tag.
constexpr int kTagAlways = 0;
constexpr int kTagRevealable = 101;
constexpr int kTagTrashable = 102;
constexpr int kTagFilesListed = 103;
constexpr int kTagSearchNotRunning = 104;
constexpr int kTagRemovable = 105;
// Visible file rows are refreshed every 1.5 seconds by rowRefreshTimer_.
constexpr int kRowRefreshMilliseconds = 1500;
// The progress bar runs from 0 to 1000 once the contents pass reports its bytes.
constexpr int kProgressSteps = 1000;

// An action with no "tag" property gives 0, which is kTagAlways, so it is always enabled.
int tagOf(const QAction* item) {
    return item->property("tag").toInt();
}

QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

QString sizeText(std::uint64_t bytes) {
    return QString::fromStdString(stringForFileSize(bytes));
}

} // namespace

// Order matters: the search controller exists and knows this window before setupUi, and
// windowDidLoad runs after setupUi because it wires the widgets setupUi creates and reads
// controller_.
TWResultsWindowController::TWResultsWindowController(const std::vector<std::string>& startPaths,
                                                     const TWSearchParams& searchParams,
                                                     TWTrash& trash, TWMainThread& mainThread,
                                                     QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TWResultsWindow>()), trash_(trash) {
    controller_ =
        TWSearchController::searchControllerWithStartPaths(startPaths, searchParams, mainThread);
    controller_->setWindow(this);
    selectedGroups_.setIconSize(kSmallestIconSize, kSmallestIconSize);
    ui_->setupUi(this);
    windowDidLoad();
}

// Delegates to the first constructor with the saved start folders and parameters, then puts the
// saved groups and keep marks in place of a run; no search is started here.
TWResultsWindowController::TWResultsWindowController(TWLoadedResults loaded,
                                                     const std::string& file, TWTrash& trash,
                                                     TWMainThread& mainThread, QWidget* parent)
    : TWResultsWindowController(loaded.results.startFolders, loaded.results.params, trash,
                                mainThread, parent) {
    controller_->setAllGroups(std::move(loaded.results.groups));
    // As if its search had run: Search Again starts a new one.
    controller_->setFinishedSearch(true);
    keptFiles_ = std::move(loaded.results.kept);
    // Replaces the searching title that windowDidLoad set, naming the results file instead of the
    // folder.
    setWindowTitle(tr("%1 (saved results)").arg(display(TWPathText::lastName(file))));
    groupsModel_->setGroups(controller_->allGroups());
    QString status = translatedStatusText(controller_->summaryStatus());
    // Files dropped at load are counted together: 2 changed and 1 gone give "3 files that changed
    // or went since the results were saved were left out." after the summary.
    const std::size_t leftOut = loaded.filesChanged + loaded.filesGone;
    if (leftOut > 0)
        status += QLatin1Char(' ') +
                  tr("%n file(s) that changed or went since the results were saved were left out.",
                     nullptr, static_cast<int>(leftOut));
    ui_->statusField->setText(status);
    // Validated again now that the search counts as finished, so Save and Export become enabled.
    validateMenuItems();
}

TWResultsWindowController::~TWResultsWindowController() {
    // The application-wide event filter goes first, so no event reaches a window being torn down.
    qApp->removeEventFilter(this);
    delete trashCommand_; // each cancels its run and waits for it
    delete linkCommand_;
    delete moveCommand_;
    // Runs after the commands are gone; it does nothing if closeEvent has already detached.
    detachFromSearch();
}

void TWResultsWindowController::detachFromSearch() {
    if (!controller_)
        return;
    // Once the window is cleared, the controller no longer calls back into this window; later
    // calls here see a null controller_ and do nothing.
    controller_->setWindow(nullptr);
    controller_.reset();
}

bool TWResultsWindowController::isSearching() const {
    return controller_ && controller_->isRunning();
}

TWPathViewModel& TWResultsWindowController::pathViewModel() const {
    return pathView_->model();
}

void TWResultsWindowController::setCleanupHooks(const TWCleanupRun::Hooks& hooks) {
    // One set of hooks goes to all three clean-up commands.
    trashCommand_->setHooks(hooks);
    linkCommand_->setHooks(hooks);
    moveCommand_->setHooks(hooks);
}

void TWResultsWindowController::setFolderChooser(std::function<QString(QWidget*)> chooser) {
    moveCommand_->setFolderChooser(std::move(chooser));
}

QTableView* TWResultsWindowController::groupsTable() const {
    return ui_->groupsTable;
}
QTableView* TWResultsWindowController::filesTable() const {
    return ui_->filesTable;
}
QTableView* TWResultsWindowController::pathTableView() const {
    return ui_->pathTableView;
}
QProgressBar* TWResultsWindowController::progressBar() const {
    return ui_->progress;
}
QString TWResultsWindowController::statusText() const {
    return ui_->statusField->text();
}
QString TWResultsWindowController::startPathProblemsText() const {
    return banners_->startPathProblemsText();
}
QString TWResultsWindowController::skippedItemsText() const {
    return banners_->skippedItemsText();
}
QStringList TWResultsWindowController::skippedItemsList() const {
    return banners_->skippedItemsList();
}

// ---- Set-up ----

void TWResultsWindowController::windowDidLoad() {
    // Set-up runs in dependency order. The banners exist before the start-path problems are shown,
    // and commands_ before the three clean-up commands that share it. grabTableColumns runs before
    // applyIconSize, since it may raise iconSize_. The added actions exist before fileContextMenu_
    // looks up Remove from Results. The title starts in its searching form.
    updateTitle(true);

    ui_->progress->hide();
    ui_->startStopButton->setIcon(TWKindIconProvider::redoImage());
    ui_->startStopButton->setToolTip(tr("Search Again"));
    connect(ui_->startStopButton, &QToolButton::clicked, this,
            &TWResultsWindowController::startStopButtonAction);
    banners_ = new TWProblemBanners(*ui_, this);
    banners_->showStartPathProblems(controller_->startPathProblems());

    // Groups table.
    groupsModel_ = new TWGroupsTableModel(this);
    QTableView* groups = ui_->groupsTable;
    groups->setModel(groupsModel_);
    // The view does not delete a selection model it replaces, so the default one is deleted here
    // before TWRowSelectionModel takes its place.
    delete groups->selectionModel();
    groupsSelection_ = new TWRowSelectionModel(groupsModel_, groups);
    groups->setSelectionModel(groupsSelection_);
    groups->horizontalHeader()->setStretchLastSection(true);
    groups->verticalHeader()->hide();
    groups->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows six pixels taller than the font.
    groups->verticalHeader()->setDefaultSectionSize(groups->fontMetrics().height() + 6);
    connect(groupsSelection_, &QItemSelectionModel::selectionChanged, this,
            &TWResultsWindowController::groupsSelectionDidChange);

    // Files table.
    filesModel_ = new TWFilesTableModel(selectedGroups_, trash_, kinds_, this);
    thumbnails_ = new TWThumbnailLoader(this);
    filesModel_->setThumbnailLoader(thumbnails_);
    QTableView* files = ui_->filesTable;
    files->setModel(filesModel_);
    delete files->selectionModel();
    filesSelection_ = new TWRowSelectionModel(filesModel_, files);
    files->setSelectionModel(filesSelection_);
    files->setItemDelegate(new TWFilesTableDelegate(files));
    files->verticalHeader()->hide();
    files->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of 1 lets applyIconSize make rows lower than the header's usual minimum for the
    // smallest icons.
    files->verticalHeader()->setMinimumSectionSize(1);
    files->horizontalHeader()->setSectionsMovable(true);
    files->horizontalHeader()->setHighlightSections(false);
    files->horizontalHeader()->setStretchLastSection(true);
    files->setTextElideMode(Qt::ElideMiddle);
    files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(filesSelection_, &QItemSelectionModel::selectionChanged, this,
            &TWResultsWindowController::filesSelectionDidChange);
    // The press before a double click has already made the files table current, which is what
    // revealInFinder acts on.
    connect(files, &QTableView::doubleClicked, this, [this] { revealInFinder(); });
    connect(files, &QWidget::customContextMenuRequested, this,
            &TWResultsWindowController::showFileContextMenu);
    // Shift+F10 opens the context menu as the menu key does, at the current row.
    auto* contextMenuKey = new QAction(files);
    contextMenuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    contextMenuKey->setShortcutContext(Qt::WidgetShortcut);
    files->addAction(contextMenuKey);
    connect(contextMenuKey, &QAction::triggered, this, [this, files] {
        const QModelIndex current = files->currentIndex();
        // With no current row, the menu opens at the viewport's top-left corner.
        showFileContextMenu(current.isValid() ? files->visualRect(current).center() : QPoint(0, 0));
    });
    // Tab goes on to the next control (groups, files, path view), not cell to cell.
    for (QTableView* table : {ui_->groupsTable, files, ui_->pathTableView})
        table->setTabKeyNavigation(false);
    commands_ = std::make_unique<TWFileCommands>(*filesSelection_, *filesModel_, trash_);
    // The clean-up commands; each says in the status line what it did.
    const auto showCleanupStatus = [this](const QString& statusLine) {
        ui_->statusField->setText(statusLine);
        // Once no file row is left selected, the path view is blanked.
        if (commands_->selectedRowCount(1) == 0)
            pathView_->showMessage(QString());
    };
    trashCommand_ = new TWTrashCommand(*commands_, *filesModel_, trash_, this);
    connect(trashCommand_, &TWTrashCommand::moved, this, showCleanupStatus);
    connect(trashCommand_, &TWTrashCommand::finished, this,
            &TWResultsWindowController::trashCommandFinished);
    linkCommand_ = new TWLinkCommand(
        *commands_, *filesModel_, trash_,
        [this] {
            // Replacing with hard links is offered only for a search that matched contents; this
            // is read at each call, so it is false once the window has let its search go.
            return controller_ && controller_->searchParams().contains(TWParamKey::kContentsMatch);
        },
        this);
    connect(linkCommand_, &TWLinkCommand::linked, this, showCleanupStatus);
    connect(linkCommand_, &TWLinkCommand::finished, this,
            &TWResultsWindowController::linkCommandFinished);
    moveCommand_ = new TWMoveCommand(*commands_, *filesModel_, trash_, this);
    connect(moveCommand_, &TWMoveCommand::moved, this, showCleanupStatus);
    connect(moveCommand_, &TWMoveCommand::finished, this,
            &TWResultsWindowController::moveCommandFinished);
    grabTableColumns();
    applyIconSize();

    pathView_ = new TWPathView(*ui_->pathTableView, kinds_, trash_, this);

    // The compare pane, below the tables, while two pictures are selected.
    comparePane_ = new TWPictureComparePane(this);
    // The pane becomes the splitter's third widget, which updateComparePane relies on when it sets
    // three sizes.
    ui_->tablesSplitter->addWidget(comparePane_);
    comparePane_->hide();
    connect(comparePane_, &TWPictureComparePane::stepRequested, this,
            &TWResultsWindowController::stepComparedPicture);

    // Menus.
    for (QMenu* menu : {ui_->menuFile, ui_->menuEdit, ui_->menuView})
        connect(menu, &QMenu::aboutToShow, this, &TWResultsWindowController::validateMenuItems);
    connect(ui_->actionOpen, &QAction::triggered, this,
            &TWResultsWindowController::openSelectedFiles);
    connect(ui_->actionCopy, &QAction::triggered, this, &TWResultsWindowController::copy);
    connect(ui_->actionMoveToTrash, &QAction::triggered, this,
            &TWResultsWindowController::moveFilesToTrash);
    connect(ui_->actionReplaceWithHardLinks, &QAction::triggered, this,
            &TWResultsWindowController::replaceWithHardLinks);
    connect(ui_->actionMoveToFolder, &QAction::triggered, this,
            &TWResultsWindowController::moveFilesToFolder);
    connect(ui_->actionRevealInFileManager, &QAction::triggered, this,
            &TWResultsWindowController::revealInFinder);
    connect(ui_->actionInvertSelection, &QAction::triggered, this,
            &TWResultsWindowController::invertSelection);
    connect(ui_->actionSelectNewest, &QAction::triggered, this,
            &TWResultsWindowController::selectNewest);
    connect(ui_->actionSelectOldest, &QAction::triggered, this,
            &TWResultsWindowController::selectOldest);
    connect(ui_->actionSelectLargest, &QAction::triggered, this,
            &TWResultsWindowController::selectLargest);
    connect(ui_->actionSelectSmallest, &QAction::triggered, this,
            &TWResultsWindowController::selectSmallest);
    connect(ui_->actionLargerIcons, &QAction::triggered, this,
            &TWResultsWindowController::increaseSize);
    connect(ui_->actionSmallerIcons, &QAction::triggered, this,
            &TWResultsWindowController::decreaseSize);
    connect(ui_->actionCloseWindow, &QAction::triggered, this, &QWidget::close);
    // These create Remove from Results, so they must run before fileContextMenu_ finds that action
    // by name below.
    addKeepAndSavedResultsCommands();
    addSortFilterAndRemoveCommands();
    columnMenu_ = new QMenu(this);
    // viewColumnAction reads each item's tag as the column to show or hide.
    for (QAction* item : columnItems()) {
        connect(item, &QAction::triggered, this, [this, item] { viewColumnAction(item); });
        columnMenu_->addAction(item);
    }
    connect(columnMenu_, &QMenu::aboutToShow, this, &TWResultsWindowController::validateMenuItems);
    QHeaderView* header = files->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint& position) {
                columnMenu_->popup(header->mapToGlobal(position));
            });
    fileContextMenu_ = new QMenu(this);
    fileContextMenu_->setObjectName(QStringLiteral("fileContextMenu"));
    // The context menu shares the menu bar's actions, so one validation pass enables both.
    fileContextMenu_->addActions({ui_->actionOpen, ui_->actionRevealInFileManager, ui_->actionCopy,
                                  ui_->actionMoveToTrash, ui_->actionMoveToFolder,
                                  ui_->actionReplaceWithHardLinks,
                                  findChild<QAction*>(QStringLiteral("actionRemoveFromResults"))});
    fileContextMenu_->addSeparator();
    fileContextMenu_->addActions({ui_->actionSelectNewest, ui_->actionSelectOldest,
                                  ui_->actionSelectLargest, ui_->actionSelectSmallest,
                                  ui_->actionInvertSelection});
    connect(fileContextMenu_, &QMenu::aboutToShow, this,
            &TWResultsWindowController::validateMenuItems);
    // Watching the application's events: a shortcut is matched only after the focus widget
    // was offered the key (validating then keeps every shortcut in step with the rules), and
    // clicks in the tables tell which table the user last clicked.
    qApp->installEventFilter(this);

    // setRevealService also connects the failure alert, which a plain assignment would miss.
    setRevealService(new TWRevealService(this));
    opener_ = new TWFileOpener(this);

    rowRefreshTimer_.setInterval(kRowRefreshMilliseconds);
    connect(&rowRefreshTimer_, &QTimer::timeout, this,
            &TWResultsWindowController::refreshVisibleFileRows);
    // Stopped in closeEvent.
    rowRefreshTimer_.start();
    validateMenuItems();
}

// Sets every column's first width and hides six columns; a picture search then shows the
// similarity and dimensions columns and starts with the largest icons.
void TWResultsWindowController::grabTableColumns() {
    static const int kHiddenAtFirst[] = {TWFilesTableModel::createdColumn,
                                         TWFilesTableModel::pathExtensionColumn,
                                         TWFilesTableModel::fileHFSCreatorCodeColumn,
                                         TWFilesTableModel::fileHFSTypeCodeColumn,
                                         TWFilesTableModel::dimensionsColumn,
                                         TWFilesTableModel::similarityColumn};
    static const std::pair<int, int> kFirstWidths[] = {
        {TWFilesTableModel::displayNameColumn, 240},
        {TWFilesTableModel::modifiedColumn, 130},
        {TWFilesTableModel::createdColumn, 130},
        {TWFilesTableModel::sizeStringColumn, 80},
        {TWFilesTableModel::kindColumn, 140},
        {TWFilesTableModel::parentPathComponentColumn, 110},
        {TWFilesTableModel::pathExtensionColumn, 80},
        {TWFilesTableModel::fileHFSCreatorCodeColumn, 80},
        {TWFilesTableModel::fileHFSTypeCodeColumn, 80},
        {TWFilesTableModel::dimensionsColumn, 110},
        {TWFilesTableModel::similarityColumn, 90}};
    QHeaderView* header = ui_->filesTable->horizontalHeader();
    for (auto [column, width] : kFirstWidths)
        header->resizeSection(column, width);
    for (int column : kHiddenAtFirst)
        header->hideSection(column);
    // Similar pictures are told apart by their look, their size in pixels and how alike they
    // are: thumbnails, and the two columns, right after the name.
    if (isPictureSearch()) {
        iconSize_ = kLargestIconSize;
        for (int column :
             {TWFilesTableModel::similarityColumn, TWFilesTableModel::dimensionsColumn}) {
            // Each column is moved to visual index 1 in turn: similarity first, then dimensions,
            // which pushes similarity one to the right, so dimensions and then similarity follow
            // the first column.
            header->moveSection(header->visualIndex(column), 1);
            header->showSection(column);
        }
    }
    // A date with its time, as long as the user's locale writes one.
    QString longDate =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    // The width of a formatted date and time in the user's locale plus 16 pixels; the date columns
    // are only ever widened by it, never narrowed.
    int dateWidth = ui_->filesTable->fontMetrics().horizontalAdvance(longDate) + 16;
    for (int column : {TWFilesTableModel::modifiedColumn, TWFilesTableModel::createdColumn})
        header->resizeSection(column, std::max(header->sectionSize(column), dateWidth));
}

void TWResultsWindowController::itemSkipped(const TWSkippedItem& item) {
    banners_->itemSkipped(item);
}

// Several start paths are counted; one gives its last name; with none, or after detaching, the
// name is empty.
void TWResultsWindowController::updateTitle(bool searching) {
    const auto& starts =
        controller_ ? controller_->startPaths() : std::vector<TWFileSystemPathRef>();
    if (starts.size() > 1) {
        setWindowTitle(searching ? tr("Searching %1 places").arg(starts.size())
                                 : tr("Duplicates in %1 places").arg(starts.size()));
        return;
    }
    QString name = starts.empty() ? QString() : display(starts.front()->lastPathComponent());
    setWindowTitle(searching ? tr("Searching %1").arg(name) : tr("Duplicates in %1").arg(name));
}

QList<QAction*> TWResultsWindowController::menuItems() const {
    // Only actions whose parent is the window itself are validated; every action created in this
    // file has the window as parent.
    return findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QAction*> TWResultsWindowController::columnItems() const {
    return {ui_->actionViewModified,    ui_->actionViewCreated,   ui_->actionViewSize,
            ui_->actionViewKind,        ui_->actionViewFolder,    ui_->actionViewExtension,
            ui_->actionViewCreatorCode, ui_->actionViewTypeCode,  ui_->actionViewPath,
            ui_->actionViewDimensions,  ui_->actionViewSimilarity};
}

// ---- The search ----

void TWResultsWindowController::startSearch() {
    if (controller_)
        controller_->startSearch();
}

void TWResultsWindowController::startStopButtonAction() {
    if (!controller_)
        return;
    // Decided before the call, which may change the running state: only a running, unfinished
    // search is being stopped.
    bool stops = controller_->isRunning() && !controller_->finishedSearch();
    controller_->startStopButtonAction();
    if (stops) {
        // Until the run has ended, whatever the worker still reports.
        stopping_ = true;
        ui_->statusField->setText(tr("Stopping..."));
    }
}

// Leaves "Stopping..." in place while stopping_ is set; searchDidStart and searchDidEnd clear it.
void TWResultsWindowController::setStatusFieldText(const TWStatusText& status) {
    if (stopping_)
        return;
    ui_->statusField->setText(translatedStatusText(status));
}

void TWResultsWindowController::setStartStopButtonEnabled(bool enabled) {
    ui_->startStopButton->setEnabled(enabled);
}

void TWResultsWindowController::searchDidStart() {
    stopping_ = false;
    updateTitle(true);
    ui_->startStopButton->setEnabled(true);
    ui_->startStopButton->setIcon(TWKindIconProvider::stopImage());
    ui_->startStopButton->setToolTip(tr("Stop"));
    // The groups of an earlier run go while the new one runs, and their files with them.
    keptFiles_.clear();
    unsavedChoices_ = false;
    banners_->clearSkippedItems();
    groupsModel_->setGroups({});
    // The files model is told before and after selectedGroups_ is emptied, so the table sees one
    // refill.
    filesModel_->beginRefill();
    selectedGroups_.removeAll();
    filesModel_->endRefill();
    pathView_->showMessage(QString());
    ui_->progress->setRange(0, 0); // turning, until the contents pass tells its bytes
    ui_->progress->setToolTip(QString());
    ui_->progress->show();
}

void TWResultsWindowController::setContentsProgress(std::uint64_t bytesRead,
                                                    std::uint64_t bytesToRead) {
    QProgressBar* bar = ui_->progress;
    // With nothing to read, the bar turns instead of showing a fraction.
    if (bytesToRead == 0) {
        bar->setRange(0, 0);
        return;
    }
    // Clamped so that a read count above the total still gives at most 1000.
    bytesRead = std::min(bytesRead, bytesToRead);
    const bool wasTurning = bar->maximum() == 0;
    bar->setRange(0, kProgressSteps);
    // In steps of a thousandth: a byte count does not fit the bar's int. Within one run the
    // bar only moves forward, whatever a pass tells.
    const int value = static_cast<int>(static_cast<double>(bytesRead) /
                                       static_cast<double>(bytesToRead) * kProgressSteps);
    // The first value after the turning phase is taken as it is, and later ones never lower the
    // bar; 3 of 4 bytes read gives 750.
    bar->setValue(wasTurning ? value : std::max(value, bar->value()));
    bar->setToolTip(tr("%1 of %2 read").arg(sizeText(bytesRead), sizeText(bytesToRead)));
}

void TWResultsWindowController::searchDidEnd() {
    stopping_ = false;
    updateTitle(false);
    ui_->progress->hide();
    // The groups table is filled only when the run ends, from the controller's groups.
    groupsModel_->setGroups(controller_ ? controller_->allGroups()
                                        : std::vector<TWDuplicateGroupRef>());
    ui_->startStopButton->setIcon(TWKindIconProvider::redoImage());
    ui_->startStopButton->setToolTip(tr("Search Again"));
    ui_->startStopButton->setEnabled(true);
    // Reported once per cache across windows, through claimProblemReport.
    if (controller_)
        banners_->showDigestCacheProblem(controller_->digestCache());
    // The controller shows the summary line after this returns.
    QMetaObject::invokeMethod(this, &TWResultsWindowController::searchEnded, Qt::QueuedConnection);
}

void TWResultsWindowController::closeEvent(QCloseEvent* event) {
    // Detaching on close means a search still running stops reporting to this window, and the
    // timer stops touching its rows.
    detachFromSearch();
    rowRefreshTimer_.stop();
    QMainWindow::closeEvent(event);
}

void TWResultsWindowController::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshVisibleFileRows(); // back from the file manager, perhaps
}

// ---- Tables and selection ----

bool TWResultsWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees every event of the application, so each branch first checks which object the
    // event is for, and returns false for anything it does not handle.
    QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // A ShortcutOverride precedes shortcut matching, so validating here lets a shortcut fire
        // only when its item would be enabled; the event is never consumed.
        bool ours = watched == windowHandle() ||
                    (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this);
        if (ours)
            validateMenuItems();
        return false;
    }
    if (type == QEvent::Wheel && watched == ui_->pathTableView->viewport()) {
        // Wheel turns on the path view's viewport scroll the path view and go no further.
        pathView_->scroll(static_cast<QWheelEvent*>(event)->angleDelta());
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == ui_->groupsTable->viewport()) {
        // Only a press in the groups table makes it current; releases, moves and double clicks
        // change nothing.
        if (type == QEvent::MouseButtonPress)
            currentTable_ = Table::groups;
    } else if (watched == ui_->filesTable->viewport()) {
        if (type == QEvent::MouseButtonPress)
            makeFilesTableCurrent();
    } else if (watched == ui_->pathTableView->viewport()) {
        // The path view selects one column at a time and never its row; it does that here.
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            pathTableAction(mouse->position().toPoint());
        else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
            pathTableDoubleAction(mouse->position().toPoint());
        // Every mouse event on the path view's viewport is consumed, moves and releases included,
        // so the table's own selection handling never runs.
        return true;
    }
    return false;
}

void TWResultsWindowController::makeFilesTableCurrent() {
    currentTable_ = Table::files;
    // Clears the path view's column selection, so no column shows as selected while the files
    // table is current.
    ui_->pathTableView->clearSelection();
}

// selectedGroups_ is rebuilt from the selected rows between beginRefill and endRefill, so the
// files table is filled once; rows with no group are passed over.
void TWResultsWindowController::groupsSelectionDidChange() {
    if (selectingGroups_)
        return; // the change that selects them tells when it is done
    std::vector<int> rows = groupsSelection_->selectedRowList();
    filesModel_->beginRefill();
    selectedGroups_.removeAll();
    for (int row : rows)
        if (const TWDuplicateGroupRef* group = groupsModel_->groupAtRow(row))
            selectedGroups_.addGroup(*group);
    filesModel_->endRefill();
    // Any single file shown before belonged to the old files list, so the path view is blanked.
    pathView_->showMessage(QString());
    updateSelectionStatus();
}

bool TWResultsWindowController::isPictureSearch() const {
    return controller_ && controller_->searchParams().contains(TWParamKey::kPicturesMatch);
}

// Only a picture search with exactly two selected rows compares; the first row of the selection's
// list goes on the left.
std::optional<std::pair<int, int>> TWResultsWindowController::comparedRows() const {
    if (!isPictureSearch() || filesSelection_->selectedRowCount() != 2)
        return std::nullopt;
    const std::vector<int> rows = filesSelection_->selectedRowList();
    return std::make_pair(rows[0], rows[1]);
}

void TWResultsWindowController::updateComparePane() {
    const auto rows = comparedRows();
    TWFileSystemPath* left = rows ? filesModel_->nodeAtRow(rows->first) : nullptr;
    TWFileSystemPath* right = rows ? filesModel_->nodeAtRow(rows->second) : nullptr;
    // Either row with no file hides the pane and drops its images.
    if (!left || !right) {
        comparePane_->hide();
        comparePane_->clearPictures();
        return;
    }
    // Maps a flat files-table row to its group and member, giving null when the row lies in no
    // group or the group gives no facts for it.
    auto factsOf = [this](int row) -> const TWPictureFacts* {
        auto position = selectedGroups_.positionOfFlatIndex(row);
        const TWDuplicateGroup* group =
            position ? selectedGroups_.groupAtIndex(position->groupIndex) : nullptr;
        return group ? group->pictureFactsAt(position->memberIndex) : nullptr;
    };
    if (comparePane_->isHidden()) {
        comparePane_->show();
        // Half the height for the pictures, the rest for the tables.
        QList<int> sizes = ui_->tablesSplitter->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        // Only when the pane is first shown: a splitter of 1000 pixels becomes 250, 250 and 500;
        // sizes the user sets later stay while the pane stays open.
        if (sizes.size() == 3 && total > 0)
            ui_->tablesSplitter->setSizes({total / 4, total / 4, total / 2});
    }
    comparePane_->showPictures(*left, factsOf(rows->first), *right, factsOf(rows->second));
}

void TWResultsWindowController::stepComparedPicture(int step) {
    const auto rows = comparedRows();
    if (!rows)
        return;
    // The right-hand picture moves to the next member of its group (round, passing over the
    // left-hand one); the left-hand one stays.
    auto position = selectedGroups_.positionOfFlatIndex(rows->second);
    if (!position)
        return;
    // The group's members are consecutive flat rows starting at first.
    const int first = selectedGroups_.firstFlatIndexOfGroup(position->groupIndex);
    const auto count =
        static_cast<int>(selectedGroups_.groupAtIndex(position->groupIndex)->count());
    int next = rows->second;
    for (int tries = 0; tries < count; ++tries) {
        // The double modulo keeps a step below first in range: in a group at rows 10 to 13,
        // stepping -1 from 10 gives (-1 % 4 + 4) % 4 = 3, which is row 13. Stepping +1 from a
        // right-hand 12 with the left at 13 lands on 13, passes it, and reaches 10.
        next = first + ((next - first + step) % count + count) % count;
        if (next != rows->first)
            break;
    }
    // In a two-file group whose other member is on the left, the loop comes back to the right-hand
    // row and nothing changes.
    if (next == rows->second || next == rows->first)
        return;
    std::vector<int> selected = {rows->first, next};
    // Sorted, so the rows are set in ascending order.
    std::sort(selected.begin(), selected.end());
    filesSelection_->setSelectedRows(selected);
    ui_->filesTable->scrollTo(filesModel_->index(next, 0));
}

// Status and compare pane are updated first. The path view then shows the one selected file's path
// or its Trash entry, or a message for none, for several, or for a file that no longer exists.
void TWResultsWindowController::filesSelectionDidChange() {
    updateSelectionStatus();
    updateComparePane();
    int count = commands_->selectedRowCount(2);
    if (count == 0) {
        pathView_->showMessage(QString());
        return;
    }
    if (count > 1) {
        pathView_->showMessage(tr("Multiple files selected..."));
        return;
    }
    TWFileSystemPath* node = filesModel_->nodeAtRow(commands_->selectedRow());
    if (!node) {
        pathView_->showMessage(QString());
    } else if (!node->exists()) {
        pathView_->showMessage(tr("File was moved..."));
    } else if (node->isInTrash(trash_)) {
        pathView_->showTrashItem(node->lastPathComponent(), node->isDirectory());
    } else {
        pathView_->showPath(node->absolutePath());
    }
}

// Three cases once the search is finished: selected groups with no selected files give the bytes
// freed by keeping one copy of each; nothing selected gives the search's summary; selected files
// give their count and total size.
void TWResultsWindowController::updateSelectionStatus() {
    // While a search runs the status line is the search's.
    if (!controller_ || controller_->isRunning() || !controller_->finishedSearch())
        return;
    TWFileCommands::SelectionFigures figures = commands_->selectionFigures();
    if (figures.files == 0 && selectedGroups_.groupCount() > 0) {
        std::uint64_t spare = 0;
        for (const TWDuplicateGroupRef& group : selectedGroups_.groups())
            spare += TWGroupsTableModel::spareBytes(*group);
        ui_->statusField->setText(
            tr("%Ln group(s) selected; keeping one copy of each would free %1.", nullptr,
               selectedGroups_.groupCount())
                .arg(sizeText(spare)));
    } else if (figures.files == 0)
        ui_->statusField->setText(translatedStatusText(controller_->summaryStatus()));
    else
        ui_->statusField->setText(
            tr("%Ln file(s) selected (%1)", nullptr, figures.files).arg(sizeText(figures.bytes)));
}

// rowAt gives -1 past the last row, so a viewport taller than its rows is refreshed down to the
// last row; a first row of -1 means no row is visible.
void TWResultsWindowController::refreshVisibleFileRows() {
    QTableView* files = ui_->filesTable;
    if (filesModel_->rowCount() == 0 || !files->isVisible())
        return;
    int first = files->rowAt(0);
    int last = files->rowAt(files->viewport()->height() - 1);
    if (first < 0)
        return;
    filesModel_->refreshRows(first, last < 0 ? filesModel_->rowCount() - 1 : last);
}

void TWResultsWindowController::showFileContextMenu(const QPoint& position) {
    // A right click has made the files table current (and selected its row unless it was
    // selected already); the menu key has not.
    makeFilesTableCurrent();
    // Validated before popping up, so the items reflect the files table being current.
    validateMenuItems();
    fileContextMenu_->popup(ui_->filesTable->viewport()->mapToGlobal(position));
}

// ---- Path view ----

void TWResultsWindowController::pathTableAction(const QPoint& position) {
    // A click that hits no column leaves the current table as it was.
    if (pathView_->selectColumnAt(position))
        currentTable_ = Table::path;
}

void TWResultsWindowController::pathTableDoubleAction(const QPoint& position) {
    // A double click selects the column first, then reveals its path.
    if (pathView_->selectColumnAt(position)) {
        currentTable_ = Table::path;
        revealInFinder();
    }
}

// ---- Menu validation, columns and icon size ----

bool TWResultsWindowController::validateMenuItem(QAction* item) {
    // Returns whether the item should be enabled, and the caller applies it. Reveal follows the
    // current table: files need a selected row, the path view needs a selected column, and the
    // groups table enables nothing.
    int tag = tagOf(item);
    switch (tag) {
    case kTagAlways:
        return true;
    case kTagRevealable:
        if (currentTable_ == Table::files)
            return filesSelection_->selectedRowCount() > 0;
        if (currentTable_ == Table::path)
            return pathView_->hasSelection();
        return false;
    case kTagTrashable:
        return currentTable_ == Table::files && filesSelection_->selectedRowCount() > 0;
    case kTagFilesListed:
        return filesModel_->rowCount() > 0;
    case kTagSearchNotRunning:
        return controller_ && !controller_->isRunning();
    case kTagRemovable:
        if (!controller_ || controller_->isRunning())
            return false;
        if (currentTable_ == Table::groups)
            return groupsSelection_->selectedRowCount() > 0;
        return currentTable_ == Table::files && filesSelection_->selectedRowCount() > 0;
    // Any other tag marks a column item: its check mark is set to whether that column is shown,
    // and it is always enabled.
    default: {
        bool shown = !ui_->filesTable->horizontalHeader()->isSectionHidden(tag);
        if (item->isChecked() != shown)
            item->setChecked(shown);
        return true;
    }
    }
}

void TWResultsWindowController::validateMenuItems() {
    for (QAction* item : menuItems()) {
        bool enabled = validateMenuItem(item);
        if (item->isEnabled() != enabled)
            item->setEnabled(enabled);
    }
}

// Tag 0 and tags past the last column are ignored, so column 0 cannot be hidden from here; a
// column shown again is moved to the right end.
void TWResultsWindowController::viewColumnAction(QAction* item) {
    int column = tagOf(item);
    if (column <= 0 || column >= TWFilesTableModel::columnCount_)
        return;
    QHeaderView* header = ui_->filesTable->horizontalHeader();
    if (!header->isSectionHidden(column)) {
        header->hideSection(column);
    } else {
        header->moveSection(header->visualIndex(column), header->count() - 1);
        header->showSection(column);
    }
    // Brings the item's check mark in line with the header.
    validateMenuItem(item);
}

void TWResultsWindowController::increaseSize() {
    // Doubles, up to kLargestIconSize.
    iconSize_ = std::min(iconSize_ * 2, kLargestIconSize);
    applyIconSize();
}

void TWResultsWindowController::decreaseSize() {
    // Halves; a result of 15 or less snaps to kSmallestIconSize, so 16 gives 8 and then the
    // smallest size.
    iconSize_ = iconSize_ / 2;
    if (iconSize_ <= 15)
        iconSize_ = kSmallestIconSize;
    applyIconSize();
}

void TWResultsWindowController::applyIconSize() {
    QTableView* files = ui_->filesTable;
    // The row is as tall as the icon, but never so low that the text is cut.
    int textHeight = files->fontMetrics().height() + 2;
    files->verticalHeader()->setDefaultSectionSize(std::max(iconSize_, textHeight));
    files->setIconSize(QSize(iconSize_, iconSize_));
    selectedGroups_.setIconSize(static_cast<float>(iconSize_), static_cast<float>(iconSize_));
    filesModel_->iconSizeChanged();
    files->viewport()->update();
}

// ---- File commands ----

void TWResultsWindowController::copy() {
    commands_->copySelectedPaths();
}

void TWResultsWindowController::invertSelection() {
    // The select commands make the files table current first, so a following Move to Trash or
    // Reveal acts on the selection they made.
    makeFilesTableCurrent();
    commands_->invertSelection();
}

void TWResultsWindowController::selectNewest() {
    makeFilesTableCurrent();
    commands_->selectOnePerGroup(TWFileCommands::Choice::newest);
}

void TWResultsWindowController::selectOldest() {
    makeFilesTableCurrent();
    commands_->selectOnePerGroup(TWFileCommands::Choice::oldest);
}

void TWResultsWindowController::selectLargest() {
    makeFilesTableCurrent();
    commands_->selectOnePerGroup(TWFileCommands::Choice::largest);
}

void TWResultsWindowController::selectSmallest() {
    makeFilesTableCurrent();
    commands_->selectOnePerGroup(TWFileCommands::Choice::smallest);
}

void TWResultsWindowController::setRevealService(TWRevealService* service) {
    // The old service's failure signal is disconnected, so a replaced service raises no alerts
    // here; a null service makes reveal do nothing.
    if (reveal_)
        disconnect(reveal_, &TWRevealService::revealFailed, this, nullptr);
    reveal_ = service;
    if (!reveal_)
        return;
    connect(reveal_, &TWRevealService::revealFailed, this, [this](const QByteArray& rawPath) {
        showWindowAlert(this,
                        tr("%1 could not be shown: no file manager answered, and its folder could "
                           "not be opened.")
                            .arg(display(rawPath.toStdString())),
                        QStringLiteral("revealAlert"));
    });
}

void TWResultsWindowController::revealInFinder() {
    // With the groups table current, nothing is revealed.
    if (currentTable_ == Table::files)
        revealFromFilesTable();
    else if (currentTable_ == Table::path)
        revealFromPathTableView();
}

void TWResultsWindowController::revealFromFilesTable() {
    int row = commands_->selectedRow();
    TWFileSystemPath* node = filesModel_->nodeAtRow(row);
    if (!node || !node->exists())
        return;
    // The row is scrolled into view before the file manager is asked; a file that no longer exists
    // is neither scrolled to nor revealed.
    ui_->filesTable->scrollTo(filesModel_->index(row, 0));
    if (reveal_)
        reveal_->revealPath(node->absolutePath());
}

void TWResultsWindowController::revealFromPathTableView() {
    // Empty when no column is selected or the path view shows a message.
    const std::string path = pathView_->selectedComponentPath();
    if (!path.empty() && reveal_)
        reveal_->revealPath(path);
}

void TWResultsWindowController::openSelectedFiles() {
    if (currentTable_ != Table::files)
        return;
    int count = filesSelection_->selectedRowCount();
    if (count == 0)
        return;
    // Up to kFilesOpenedWithoutAsking files open at once; more need an answer to a window-modal
    // question, and the files are gathered again when it is answered.
    if (count <= kFilesOpenedWithoutAsking) {
        openFiles(commands_->selectedExistingFiles());
        return;
    }
    auto* question =
        new QMessageBox(QMessageBox::Question, QString(), tr("Open %L1 files?").arg(count),
                        QMessageBox::Open | QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("openManyQuestion"));
    question->setInformativeText(tr("Each opens in the application its kind opens with."));
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    question->setWindowModality(Qt::WindowModal);
    // Deleted once closed, so each question gets a box of its own.
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::finished, this, [this, question] {
        if (question->clickedButton() == question->button(QMessageBox::Open))
            openFiles(commands_->selectedExistingFiles());
    });
    question->open();
}

void TWResultsWindowController::openFiles(const std::vector<TWFileSystemPathRef>& files) {
    std::vector<std::string> refused;
    // A file counts as refused when there is no opener or the opener declines it.
    for (const TWFileSystemPathRef& node : files)
        if (!opener_ || !opener_->openPath(node->absolutePath()))
            refused.push_back(node->absolutePath());
    if (refused.empty())
        return;
    QString message =
        tr("%1 could not be opened: no application answered for it.").arg(display(refused.front()));
    // Three refused files give "FIRST and 2 more files could not be opened".
    if (refused.size() > 1)
        message = tr("%1 and %Ln more file(s) could not be opened: no application answered "
                     "for them.",
                     nullptr, static_cast<int>(refused.size() - 1))
                      .arg(display(refused.front()));
    showWindowAlert(this, message, QStringLiteral("openAlert"));
}

bool TWResultsWindowController::isCleaningUp() const {
    // One clean-up at a time across all three commands; the handlers below refuse while any of
    // them runs.
    return trashCommand_->isRunning() || linkCommand_->isRunning() || moveCommand_->isRunning();
}

void TWResultsWindowController::moveFilesToTrash() {
    // Only from the files table, since the files to act on are its selection.
    if (currentTable_ == Table::files && !isCleaningUp())
        trashCommand_->moveSelectedFiles();
}

void TWResultsWindowController::replaceWithHardLinks() {
    if (currentTable_ == Table::files && !isCleaningUp())
        linkCommand_->linkSelectedFiles();
}

void TWResultsWindowController::moveFilesToFolder() {
    if (currentTable_ == Table::files && !isCleaningUp())
        moveCommand_->moveSelectedFiles();
}

// ---- Keep rules and saved results ----

void TWResultsWindowController::addKeepAndSavedResultsCommands() {
    // Each action gets the window as parent, so menuItems finds it, and a tag that
    // validateMenuItem reads.
    auto command = [this](const char* name, const QString& text, int tag) {
        auto* item = new QAction(text, this);
        item->setObjectName(QLatin1String(name));
        item->setProperty("tag", tag);
        return item;
    };
    QAction* open = command("actionOpenResults", tr("&Open Results…"), kTagAlways);
    open->setShortcut(QKeySequence::Open);
    QAction* save = command("actionSaveResults", tr("&Save Results…"), kTagSearchNotRunning);
    save->setShortcut(QKeySequence::Save);
    QAction* exportCsv = command("actionExportCsv", tr("&Export as CSV…"), kTagSearchNotRunning);
    // Inserted before Close Window, with a separator after them.
    ui_->menuFile->insertActions(ui_->actionCloseWindow, {open, save, exportCsv});
    ui_->menuFile->insertSeparator(ui_->actionCloseWindow);
    QAction* quit = command("actionQuit", tr("&Quit"), kTagAlways);
    quit->setShortcut(QKeySequence::Quit);
    ui_->menuFile->addAction(quit);
    connect(quit, &QAction::triggered, this, &TWResultsWindowController::quitRequested);
    QAction* byRule = command("actionSelectByRule", tr("Select by R&ule…"), kTagFilesListed);
    ui_->menuEdit->addAction(byRule);
    // The search is read through a function, so a detached window gives null; keptFiles_ is passed
    // by reference, so keep marks made later are saved too.
    resultsFiles_ = new TWResultsFileCommands(
        this, [this] { return controller_; }, keptFiles_);
    connect(open, &QAction::triggered, resultsFiles_, &TWResultsFileCommands::openResults);
    connect(resultsFiles_, &TWResultsFileCommands::openResultsRequested, this,
            &TWResultsWindowController::openResultsRequested);
    // Only a successful save clears unsavedChoices_; an export does not.
    connect(save, &QAction::triggered, this, [this] {
        if (resultsFiles_->saveResults())
            unsavedChoices_ = false;
    });
    connect(exportCsv, &QAction::triggered, resultsFiles_, &TWResultsFileCommands::exportCsv);
    connect(byRule, &QAction::triggered, this, &TWResultsWindowController::selectByRule);
}

// Restores the files sort and the group order from QSettings, adds the filter field above the
// tables, and creates Remove from Results.
void TWResultsWindowController::addSortFilterAndRemoveCommands() {
    // Files: a click on a column's header sorts each group's files by it.
    QHeaderView* header = ui_->filesTable->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no indicator until a sort is restored or clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this,
            &TWResultsWindowController::sortFilesByColumn);
    QSettings settings;
    const int column = settings.value(QLatin1String(kFilesSortColumnKey), -1).toInt();
    // A stored column out of range is ignored; a stored order of 1 means descending.
    if (column >= 0 && column < TWFilesTableModel::columnCount_) {
        const auto order = settings.value(QLatin1String(kFilesSortOrderKey)).toInt() == 1
                               ? Qt::DescendingOrder
                               : Qt::AscendingOrder;
        header->setSortIndicator(column, order);
        filesModel_->sortWithinGroups(column, order);
    }

    // Groups: View › Sort Groups By.
    QMenu* byMenu = ui_->menuView->addMenu(tr("Sort &Groups By"));
    auto* orders = new QActionGroup(this);
    const std::pair<TWGroupsTableModel::Order, QString> items[] = {
        {TWGroupsTableModel::Order::size, tr("&Size")},
        {TWGroupsTableModel::Order::count, tr("&Number of Files")},
        {TWGroupsTableModel::Order::name, tr("N&ame")},
    };
    const int stored = settings.value(QLatin1String(kGroupsOrderKey), 0).toInt();
    for (const auto& [order, text] : items) {
        auto* item = new QAction(text, this);
        item->setObjectName(QStringLiteral("actionSortGroupsBy%1").arg(static_cast<int>(order)));
        item->setProperty("tag", kTagAlways);
        item->setCheckable(true);
        // A stored value that matches no order leaves every item unchecked.
        item->setChecked(static_cast<int>(order) == stored);
        orders->addAction(item);
        byMenu->addAction(item);
        groupsOrderItems_ << item;
        connect(item, &QAction::triggered, this, [this, order] { setGroupsOrder(order); });
    }
    // Order 0 is not set here, so the model keeps whatever order it starts with.
    if (stored > 0 && stored <= static_cast<int>(TWGroupsTableModel::Order::name))
        groupsModel_->setOrder(static_cast<TWGroupsTableModel::Order>(stored));

    // A filter over the groups, above the tables.
    filterField_ = new QLineEdit(this);
    filterField_->setObjectName(QStringLiteral("filterField"));
    filterField_->setPlaceholderText(tr("Filter by name or path"));
    filterField_->setClearButtonEnabled(true);
    ui_->mainLayout->insertWidget(ui_->mainLayout->indexOf(ui_->startPathProblemsBar) + 1,
                                  filterField_);
    // A large result is filtered in slices, the tables usable meanwhile; the rows change
    // once every group has been tested.
    connect(filterField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // When filterLater takes the text, it filters in slices and later signals filterReady;
        // otherwise the text is applied at once. Both ways pass through rearrangeGroups, so the
        // selection survives.
        if (!groupsModel_->filterLater(text))
            rearrangeGroups([this, text] { groupsModel_->setFilterText(text); });
    });
    connect(groupsModel_, &TWGroupsTableModel::filterReady, this,
            [this] { rearrangeGroups([this] { groupsModel_->applyReadyFilter(); }); });

    QAction* remove = new QAction(tr("Re&move from Results"), this);
    remove->setObjectName(QStringLiteral("actionRemoveFromResults"));
    remove->setProperty("tag", kTagRemovable);
    // Backspace removes; kTagRemovable decides when the item is enabled.
    remove->setShortcut(QKeySequence(Qt::Key_Backspace));
    ui_->menuEdit->insertAction(ui_->actionInvertSelection, remove);
    ui_->menuEdit->insertSeparator(ui_->actionInvertSelection);
    connect(remove, &QAction::triggered, this, &TWResultsWindowController::removeFromResults);
}

// A click on the column already sorted ascending turns it descending, and any other click sorts
// ascending; the choice is stored for the next window.
void TWResultsWindowController::sortFilesByColumn(int column) {
    if (column < 0 || column >= TWFilesTableModel::columnCount_)
        return;
    const Qt::SortOrder order =
        filesModel_->sortColumn() == column && filesModel_->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    ui_->filesTable->horizontalHeader()->setSortIndicator(column, order);
    // The same files stay selected, wherever they move.
    std::vector<const TWFileSystemPath*> selected;
    for (int row : commands_->selectedRows())
        if (const TWFileSystemPath* node = filesModel_->nodeAtRow(row))
            selected.push_back(node);
    filesModel_->sortWithinGroups(column, order);
    commands_->selectArray(selected);
    filesSelectionDidChange();
    QSettings settings;
    settings.setValue(QLatin1String(kFilesSortColumnKey), column);
    settings.setValue(QLatin1String(kFilesSortOrderKey), order == Qt::DescendingOrder ? 1 : 0);
}

void TWResultsWindowController::setGroupsOrder(TWGroupsTableModel::Order order) {
    // The checked item is found by the order number its object name ends with.
    for (QAction* item : groupsOrderItems_)
        item->setChecked(item->objectName().endsWith(QString::number(static_cast<int>(order))));
    rearrangeGroups([this, order] { groupsModel_->setOrder(order); });
    QSettings().setValue(QLatin1String(kGroupsOrderKey), static_cast<int>(order));
}

// Keeps the selected groups by pointer across a change that resets the groups model; used for
// removal, where groups go away entirely.
void TWResultsWindowController::regroup(const std::function<void()>& change) {
    std::unordered_set<const TWDuplicateGroup*> selected;
    for (int row : groupsSelection_->selectedRowList())
        if (const TWDuplicateGroupRef* group = groupsModel_->groupAtRow(row))
            selected.insert(group->get());
    change(); // a reset: no group stays selected
    std::vector<int> rows;
    for (int row = 0; row < groupsModel_->rowCount(); ++row)
        if (selected.contains(groupsModel_->groupAtRow(row)->get()))
            rows.push_back(row);
    // selectingGroups_ mutes groupsSelectionDidChange while the rows are set, so the files table
    // is rebuilt once by the call below.
    selectingGroups_ = true;
    groupsSelection_->setSelectedRows(rows);
    selectingGroups_ = false;
    groupsSelectionDidChange(); // once, also when nothing was selected: the files table empties
}

// placeOf is indexed by a group's index among all groups and holds its position in the old
// selection, or -1. After the change, each selected row's former position goes into order: if
// groups A and B were at places 0 and 1 and a sort puts B first, order is {1, 0}.
void TWResultsWindowController::rearrangeGroups(const std::function<void()>& change) {
    // The selected groups by their index among all groups, which a sort or a filter keeps,
    // with their place in the files table. Arrays, not sets: a million files' groups are
    // rearranged in the time of a key press.
    const std::vector<int> before = groupsSelection_->selectedRowList();
    std::vector<std::int32_t> placeOf(groupsModel_->allGroups().size(), -1);
    for (std::size_t k = 0; k < before.size(); ++k)
        placeOf[groupsModel_->groupIndexAtRow(before[k])] = static_cast<std::int32_t>(k);
    change(); // a reset: no group stays selected
    std::vector<int> rows;
    std::vector<std::int32_t> order;
    for (int row = 0; row < groupsModel_->rowCount(); ++row) {
        if (const std::int32_t place = placeOf[groupsModel_->groupIndexAtRow(row)]; place >= 0) {
            rows.push_back(row);
            order.push_back(place);
        }
    }
    selectingGroups_ = true;
    groupsSelection_->setSelectedRows(rows);
    selectingGroups_ = false;
    // A selected group the filter hid, or a selectedGroups_ of a different size, needs a full
    // refill.
    if (rows.size() != before.size() ||
        static_cast<std::size_t>(selectedGroups_.groupCount()) != before.size()) {
        groupsSelectionDidChange(); // fewer groups: the files table is filled anew
        return;
    }
    // The same groups: the files table only takes their new order, its files sorted as before.
    filesModel_->reorderGroups(order);
    pathView_->showMessage(QString());
    updateSelectionStatus();
}

// Re-checks the menu's rule, so a shortcut or direct call during a search, or with nothing
// selected, does nothing. From the groups table whole groups leave; from the files table the files
// leave their groups, and a group left with fewer than two files leaves too.
void TWResultsWindowController::removeFromResults() {
    if (!validateMenuItem(findChild<QAction*>(QStringLiteral("actionRemoveFromResults"))))
        return;
    std::unordered_set<const TWDuplicateGroup*> leaving;
    if (currentTable_ == Table::groups) {
        for (int row : groupsSelection_->selectedRowList())
            if (const TWDuplicateGroupRef* group = groupsModel_->groupAtRow(row))
                leaving.insert(group->get());
    } else {
        // Files are collected per group so each group's removeNodes runs once.
        std::unordered_map<TWDuplicateGroup*, std::unordered_set<const TWFileSystemPath*>> files;
        for (int row : commands_->selectedRows())
            if (TWDuplicateGroup* group = selectedGroups_.groupForFSPathAtIndex(row))
                files[group].insert(filesModel_->nodeAtRow(row));
        filesModel_->beginRefill(); // the groups change under the files table
        for (auto& [group, nodes] : files) {
            for (const TWFileSystemPath* node : nodes)
                keptFiles_.erase(node);
            group->removeNodes(nodes);
            if (group->count() < 2)
                leaving.insert(group);
        }
        // selectedGroups_ takes in the smaller groups before the refill ends.
        selectedGroups_.update();
        filesModel_->endRefill();
    }
    // The keep marks of every file in a leaving group go too, so none is saved for a file no
    // longer listed.
    for (const TWDuplicateGroupRef& group : groupsModel_->allGroups())
        if (leaving.contains(group.get()))
            for (const TWFileSystemPathRef& node : group->fsNodes())
                keptFiles_.erase(node.get());
    regroup([this, &leaving] { groupsModel_->removeGroups({leaving.begin(), leaving.end()}); });
    // The controller is given the reduced groups, which save and export then write.
    if (controller_)
        controller_->setAllGroups(groupsModel_->allGroups());
    updateSelectionStatus();
}

// Saved rules fill the dialog when they parse; otherwise it keeps its own. Accepted rules are
// stored as text and applied at once, and the dialog deletes itself on close.
void TWResultsWindowController::selectByRule() {
    if (filesModel_->rowCount() == 0)
        return;
    auto* dialog = new TWKeepRuleDialog(this);
    const QString saved = QSettings().value(QLatin1String(kKeepRulesKey)).toString();
    if (TWKeepRulesParsing rules = TWKeepRules::parse(saved.toStdString()); rules.rules)
        dialog->setRules(*rules.rules);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const TWKeepRules rules = dialog->rules();
        QSettings().setValue(QLatin1String(kKeepRulesKey), QString::fromStdString(rules.text()));
        selectByRules(rules);
    });
    dialog->open();
}

// Needs the controller for its start-folder order; the files selectAllButKept returns become the
// new keep marks, and the choices count as unsaved.
void TWResultsWindowController::selectByRules(const TWKeepRules& rules) {
    if (!controller_)
        return;
    // The rules replace the kept mark of every group they are applied to.
    for (const TWDuplicateGroupRef& group : selectedGroups_.groups())
        for (const TWFileSystemPathRef& node : group->fsNodes())
            keptFiles_.erase(node.get());
    for (const TWFileSystemPath* kept :
         commands_->selectAllButKept(rules, controller_->startFolderOrder()))
        keptFiles_.insert(kept);
    unsavedChoices_ = true;
    // The selection is the files to act on: Move to Trash acts on it next.
    currentTable_ = Table::files;
    ui_->filesTable->setFocus();
}
