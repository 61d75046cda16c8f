#include "results/TWResultsWindowController.h"

#include "engine/TWSearchController.h"
#include "model/TWSizeText.h"
#include "platform/TWDisplayText.h"
#include "platform/TWTrash.h"
#include "results/TWFileOpener.h"
#include "results/TWFilesTableDelegate.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWImageTextDelegate.h"
#include "results/TWKeepRuleDialog.h"
#include "results/TWPathViewModel.h"
#include "results/TWPictureComparePane.h"
#include "results/TWRevealService.h"
#include "results/TWRowSelectionModel.h"
#include "results/TWStatusTextTranslation.h"
#include "results/TWThumbnailLoader.h"
#include "results/TWTrashSummary.h"
#include "ui_search.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <cstring>

#include <cstring>

namespace {

constexpr int kTagAlways = 0;
constexpr int kTagRevealable = 101;
constexpr int kTagTrashable = 102;
constexpr int kTagFilesListed = 103;
constexpr int kTagSearchNotRunning = 104;
constexpr int kTagRemovable = 105;
constexpr int kPathViewIconSize = 16;
constexpr int kPathViewMinimumColumnWidth = 32;
constexpr int kPathViewCellSpacing = 5;
constexpr int kRowRefreshMilliseconds = 1500;
constexpr int kProgressSteps = 1000;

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

TWResultsWindowController::TWResultsWindowController(TWLoadedResults loaded,
                                                     const std::string& file, TWTrash& trash,
                                                     TWMainThread& mainThread, QWidget* parent)
    : TWResultsWindowController(loaded.results.startFolders, loaded.results.params, trash,
                                mainThread, parent) {
    controller_->setAllGroups(std::move(loaded.results.groups));
    // As if its search had run: Search Again starts a new one.
    controller_->setFinishedSearch(true);
    keptFiles_ = std::move(loaded.results.kept);
    const std::size_t slash = file.rfind('/');
    setWindowTitle(tr("%1 (saved results)")
                       .arg(display(slash == std::string::npos ? file : file.substr(slash + 1))));
    groupsModel_->setGroups(controller_->allGroups());
    QString status = translatedStatusText(controller_->summaryStatus());
    const std::size_t leftOut = loaded.filesChanged + loaded.filesGone;
    if (leftOut > 0)
        status += QLatin1Char(' ') +
                  tr("%n file(s) that changed or went since the results were saved were left out.",
                     nullptr, static_cast<int>(leftOut));
    ui_->statusField->setText(status);
    validateMenuItems();
}

TWResultsWindowController::~TWResultsWindowController() {
    qApp->removeEventFilter(this);
    delete trashOperation_;
    detachFromSearch();
}

void TWResultsWindowController::detachFromSearch() {
    if (!controller_)
        return;
    controller_->setWindow(nullptr);
    controller_.reset();
}

bool TWResultsWindowController::isSearching() const {
    return controller_ && controller_->isRunning();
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
    return ui_->startPathProblemsBar->isHidden() ? QString()
                                                  : ui_->startPathProblemsLabel->text();
}
QString TWResultsWindowController::skippedItemsText() const {
    return skippedItems_ == 0 ? QString() : ui_->skippedItemsLabel->text();
}
QStringList TWResultsWindowController::skippedItemsList() const {
    const QString list = ui_->skippedItemsList->toPlainText();
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char('\n'));
}

// ---- Set-up ----

void TWResultsWindowController::windowDidLoad() {
    updateTitle(true);

    ui_->progress->hide();
    ui_->startStopButton->setIcon(TWKindIconProvider::redoImage());
    ui_->startStopButton->setToolTip(tr("Search Again"));
    connect(ui_->startStopButton, &QToolButton::clicked, this,
            &TWResultsWindowController::startStopButtonAction);
    showStartPathProblems();
    setUpSkippedItemsBar();

    // Groups table.
    groupsModel_ = new TWGroupsTableModel(this);
    QTableView* groups = ui_->groupsTable;
    groups->setModel(groupsModel_);
    delete groups->selectionModel();
    groupsSelection_ = new TWRowSelectionModel(groupsModel_, groups);
    groups->setSelectionModel(groupsSelection_);
    groups->horizontalHeader()->setStretchLastSection(true);
    groups->verticalHeader()->hide();
    groups->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
    files->verticalHeader()->setMinimumSectionSize(1);
    files->horizontalHeader()->setSectionsMovable(true);
    files->horizontalHeader()->setHighlightSections(false);
    files->horizontalHeader()->setStretchLastSection(true);
    files->setTextElideMode(Qt::ElideMiddle);
    files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(filesSelection_, &QItemSelectionModel::selectionChanged, this,
            &TWResultsWindowController::filesSelectionDidChange);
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
        showFileContextMenu(current.isValid() ? files->visualRect(current).center()
                                              : QPoint(0, 0));
    });
    // Tab goes on to the next control (groups, files, path view), not cell to cell.
    for (QTableView* table : {ui_->groupsTable, files, ui_->pathTableView})
        table->setTabKeyNavigation(false);
    commands_ = std::make_unique<TWFileCommands>(*filesSelection_, *filesModel_, trash_);
    grabTableColumns();
    applyIconSize();

    // Path view.
    pathModel_ = new TWPathViewModel(kinds_, trash_, this);
    QTableView* path = ui_->pathTableView;
    path->setModel(pathModel_);
    auto* pathDelegate = new TWImageTextDelegate(path);
    pathDelegate->setDrawsBranchMarks(true);
    path->setItemDelegate(pathDelegate);
    path->setIconSize(QSize(kPathViewIconSize, kPathViewIconSize));
    path->horizontalHeader()->hide();
    path->verticalHeader()->hide();
    path->horizontalHeader()->setMinimumSectionSize(kPathViewMinimumColumnWidth);
    path->horizontalHeader()->setStretchLastSection(true);
    path->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    path->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setPathViewToShowMessage(QString());

    // The compare pane, below the tables, while two pictures are selected.
    comparePane_ = new TWPictureComparePane(this);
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
    addKeepAndSavedResultsCommands();
    addSortFilterAndRemoveCommands();
    columnMenu_ = new QMenu(this);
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
    fileContextMenu_->addActions({ui_->actionOpen, ui_->actionRevealInFileManager,
                                  ui_->actionCopy, ui_->actionMoveToTrash,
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

    setRevealService(new TWRevealService(this));
    opener_ = new TWFileOpener(this);

    rowRefreshTimer_.setInterval(kRowRefreshMilliseconds);
    connect(&rowRefreshTimer_, &QTimer::timeout, this,
            &TWResultsWindowController::refreshVisibleFileRows);
    rowRefreshTimer_.start();
    validateMenuItems();
}

void TWResultsWindowController::grabTableColumns() {
    static const int kHiddenAtFirst[] = {
        TWFilesTableModel::createdColumn, TWFilesTableModel::pathExtensionColumn,
        TWFilesTableModel::fileHFSCreatorCodeColumn, TWFilesTableModel::fileHFSTypeCodeColumn,
        TWFilesTableModel::dimensionsColumn, TWFilesTableModel::similarityColumn};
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
        for (int column : {TWFilesTableModel::similarityColumn, TWFilesTableModel::dimensionsColumn}) {
            header->moveSection(header->visualIndex(column), 1);
            header->showSection(column);
        }
    }
    // A date with its time, as long as the user's locale writes one.
    QString longDate = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                          QLocale::ShortFormat);
    int dateWidth = ui_->filesTable->fontMetrics().horizontalAdvance(longDate) + 16;
    for (int column : {TWFilesTableModel::modifiedColumn, TWFilesTableModel::createdColumn})
        header->resizeSection(column, std::max(header->sectionSize(column), dateWidth));
}

void TWResultsWindowController::showStartPathProblems() {
    QStringList lines;
    for (const TWStartPathProblem& problem : controller_->startPathProblems()) {
        QString path = display(problem.standardized.empty() ? problem.path : problem.standardized);
        switch (problem.kind) {
        case TWStartPathProblem::Kind::empty:
            lines << tr("An empty start path names no folder; it was not searched.");
            break;
        case TWStartPathProblem::Kind::missing:
            lines << tr("%1 does not exist; it was not searched.").arg(path);
            break;
        case TWStartPathProblem::Kind::unreadable:
            lines << tr("%1 cannot be read (%2); it was not searched.")
                         .arg(path, QString::fromLocal8Bit(std::strerror(problem.error)));
            break;
        }
    }
    ui_->startPathProblemsLabel->setText(lines.join(QLatin1Char('\n')));
    ui_->startPathProblemsBar->setVisible(!lines.isEmpty());
    int edge = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    ui_->startPathProblemsIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(edge, edge));
    ui_->startPathProblemsCloseButton->setIcon(QIcon::fromTheme(
        QStringLiteral("window-close"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    ui_->startPathProblemsCloseButton->setToolTip(tr("Hide"));
    connect(ui_->startPathProblemsCloseButton, &QToolButton::clicked, ui_->startPathProblemsBar,
            &QWidget::hide, Qt::UniqueConnection);
}

void TWResultsWindowController::setUpSkippedItemsBar() {
    ui_->skippedItemsBar->hide();
    ui_->skippedItemsList->hide();
    int edge = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    ui_->skippedItemsIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(edge, edge));
    ui_->skippedItemsListButton->setText(tr("Show List"));
    connect(ui_->skippedItemsListButton, &QToolButton::toggled, this, [this](bool shown) {
        ui_->skippedItemsList->setVisible(shown);
        ui_->skippedItemsListButton->setText(shown ? tr("Hide List") : tr("Show List"));
    });
    ui_->skippedItemsCloseButton->setIcon(QIcon::fromTheme(
        QStringLiteral("window-close"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    ui_->skippedItemsCloseButton->setToolTip(tr("Hide"));
    connect(ui_->skippedItemsCloseButton, &QToolButton::clicked, ui_->skippedItemsBar,
            &QWidget::hide);
}

void TWResultsWindowController::itemSkipped(const TWSkippedItem& item) {
    QString reason;
    switch (item.reason) {
    case TWSkippedItem::Reason::unreadable:
        reason = QString::fromLocal8Bit(std::strerror(item.error));
        break;
    case TWSkippedItem::Reason::changed:
        reason = tr("it changed during the search");
        break;
    case TWSkippedItem::Reason::removed:
        reason = tr("it was removed during the search");
        break;
    case TWSkippedItem::Reason::unreadableInside:
        reason = tr("something inside it could not be read");
        break;
    case TWSkippedItem::Reason::unreadableFork:
        reason = tr("its resource fork could not be read");
        break;
    case TWSkippedItem::Reason::undecodable:
        reason = item.detail.empty()
                     ? tr("it cannot be decoded as a picture")
                     : tr("it cannot be decoded as a picture (%1)").arg(QString::fromStdString(item.detail));
        break;
    }
    ++skippedItems_;
    ui_->skippedItemsList->appendPlainText(tr("%1: %2").arg(display(item.path), reason));
    ui_->skippedItemsLabel->setText(tr("%n item(s) could not be read.", nullptr, skippedItems_));
    if (skippedItems_ == 1)
        ui_->skippedItemsBar->show();
}

void TWResultsWindowController::showDigestCacheProblem() {
    const std::shared_ptr<TWDigestCache> cache =
        controller_ ? controller_->digestCache() : std::shared_ptr<TWDigestCache>();
    if (!cache || !cache->claimProblemReport())
        return; // none, or another window has told it
    const QString path = display(cache->problemPath());
    const QString line =
        cache->problem() == TWDigestCache::Problem::setAside
            ? tr("The digest cache was damaged; it was moved to %1 and a new one started.").arg(path)
            : tr("The digest cache %1 cannot be used; searches go on without it.").arg(path);
    const QString shown = ui_->startPathProblemsLabel->text();
    ui_->startPathProblemsLabel->setText(shown.isEmpty() ? line : shown + QLatin1Char('\n') + line);
    ui_->startPathProblemsBar->show();
}

void TWResultsWindowController::updateTitle(bool searching) {
    const auto& starts = controller_ ? controller_->startPaths()
                                     : std::vector<TWFileSystemPathRef>();
    if (starts.size() > 1) {
        setWindowTitle(searching ? tr("Searching %1 places").arg(starts.size())
                                 : tr("Duplicates in %1 places").arg(starts.size()));
        return;
    }
    QString name = starts.empty() ? QString() : display(starts.front()->lastPathComponent());
    setWindowTitle(searching ? tr("Searching %1").arg(name) : tr("Duplicates in %1").arg(name));
}

QList<QAction*> TWResultsWindowController::menuItems() const {
    return findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QAction*> TWResultsWindowController::columnItems() const {
    return {ui_->actionViewModified,    ui_->actionViewCreated,  ui_->actionViewSize,
            ui_->actionViewKind,        ui_->actionViewFolder,   ui_->actionViewExtension,
            ui_->actionViewCreatorCode, ui_->actionViewTypeCode, ui_->actionViewPath,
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
    bool stops = controller_->isRunning() && !controller_->finishedSearch();
    controller_->startStopButtonAction();
    if (stops) {
        // Until the run has ended, whatever the worker still reports.
        stopping_ = true;
        ui_->statusField->setText(tr("Stopping..."));
    }
}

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
    skippedItems_ = 0;
    ui_->skippedItemsList->clear();
    ui_->skippedItemsBar->hide();
    groupsModel_->setGroups({});
    filesModel_->beginRefill();
    selectedGroups_.removeAll();
    filesModel_->endRefill();
    setPathViewToShowMessage(QString());
    ui_->progress->setRange(0, 0); // turning, until the contents pass tells its bytes
    ui_->progress->setToolTip(QString());
    ui_->progress->show();
}

void TWResultsWindowController::setContentsProgress(std::uint64_t bytesRead,
                                                    std::uint64_t bytesToRead) {
    QProgressBar* bar = ui_->progress;
    if (bytesToRead == 0) {
        bar->setRange(0, 0);
        return;
    }
    bytesRead = std::min(bytesRead, bytesToRead);
    const bool wasTurning = bar->maximum() == 0;
    bar->setRange(0, kProgressSteps);
    // In steps of a thousandth: a byte count does not fit the bar's int. Within one run the
    // bar only moves forward, whatever a pass tells.
    const int value = static_cast<int>(static_cast<double>(bytesRead) /
                                       static_cast<double>(bytesToRead) * kProgressSteps);
    bar->setValue(wasTurning ? value : std::max(value, bar->value()));
    bar->setToolTip(tr("%1 of %2 read").arg(sizeText(bytesRead), sizeText(bytesToRead)));
}

void TWResultsWindowController::searchDidEnd() {
    stopping_ = false;
    updateTitle(false);
    ui_->progress->hide();
    groupsModel_->setGroups(controller_ ? controller_->allGroups()
                                        : std::vector<TWDuplicateGroupRef>());
    ui_->startStopButton->setIcon(TWKindIconProvider::redoImage());
    ui_->startStopButton->setToolTip(tr("Search Again"));
    ui_->startStopButton->setEnabled(true);
    showDigestCacheProblem();
    // The controller shows the summary line after this returns.
    QMetaObject::invokeMethod(this, &TWResultsWindowController::searchEnded, Qt::QueuedConnection);
}

void TWResultsWindowController::closeEvent(QCloseEvent* event) {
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
    QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        bool ours = watched == windowHandle() ||
                    (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this);
        if (ours)
            validateMenuItems();
        return false;
    }
    if (type == QEvent::Wheel && watched == ui_->pathTableView->viewport()) {
        scrollPathView(static_cast<QWheelEvent*>(event)->angleDelta());
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == ui_->groupsTable->viewport()) {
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
        return true;
    }
    return false;
}

void TWResultsWindowController::makeFilesTableCurrent() {
    currentTable_ = Table::files;
    ui_->pathTableView->clearSelection();
}

void TWResultsWindowController::groupsSelectionDidChange() {
    std::vector<int> rows = groupsSelection_->selectedRowList();
    filesModel_->beginRefill();
    selectedGroups_.removeAll();
    for (int row : rows)
        if (const TWDuplicateGroupRef* group = groupsModel_->groupAtRow(row))
            selectedGroups_.addGroup(*group);
    filesModel_->endRefill();
    setPathViewToShowMessage(QString());
    updateSelectionStatus();
}

bool TWResultsWindowController::isPictureSearch() const {
    return controller_ && controller_->searchParams().contains(TWParamKey::kPicturesMatch);
}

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
    if (!left || !right) {
        comparePane_->hide();
        comparePane_->clearPictures();
        return;
    }
    auto factsOf = [this](int row) -> const TWPictureFacts* {
        auto position = selectedGroups_.positionOfFlatIndex(row);
        const TWDuplicateGroup* group = position ? selectedGroups_.groupAtIndex(position->groupIndex) : nullptr;
        return group ? group->pictureFactsAt(position->memberIndex) : nullptr;
    };
    if (comparePane_->isHidden()) {
        comparePane_->show();
        // Half the height for the pictures, the rest for the tables.
        QList<int> sizes = ui_->tablesSplitter->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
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
    const int first = selectedGroups_.firstFlatIndexOfGroup(position->groupIndex);
    const auto count = static_cast<int>(selectedGroups_.groupAtIndex(position->groupIndex)->count());
    int next = rows->second;
    for (int tries = 0; tries < count; ++tries) {
        next = first + ((next - first + step) % count + count) % count;
        if (next != rows->first)
            break;
    }
    if (next == rows->second || next == rows->first)
        return;
    std::vector<int> selected = {rows->first, next};
    std::sort(selected.begin(), selected.end());
    filesSelection_->setSelectedRows(selected);
    ui_->filesTable->scrollTo(filesModel_->index(next, 0));
}

void TWResultsWindowController::filesSelectionDidChange() {
    updateSelectionStatus();
    updateComparePane();
    int count = commands_->selectedRowCount(2);
    if (count == 0) {
        setPathViewToShowMessage(QString());
        return;
    }
    if (count > 1) {
        setPathViewToShowMessage(tr("Multiple files selected..."));
        return;
    }
    TWFileSystemPath* node = filesModel_->nodeAtRow(commands_->selectedRow());
    if (!node) {
        setPathViewToShowMessage(QString());
    } else if (!node->exists()) {
        setPathViewToShowMessage(tr("File was moved..."));
    } else if (node->isInTrash(trash_)) {
        pathModel_->setPathViewToShowTrashItem(node->lastPathComponent(), node->isDirectory());
        resizePathViewColumns();
    } else {
        pathModel_->setPathViewToShowPath(node->absolutePath());
        resizePathViewColumns();
    }
}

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
        ui_->statusField->setText(tr("%Ln file(s) selected (%1)", nullptr, figures.files)
                                      .arg(sizeText(figures.bytes)));
}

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
    validateMenuItems();
    fileContextMenu_->popup(ui_->filesTable->viewport()->mapToGlobal(position));
}

// ---- Path view ----

void TWResultsWindowController::setPathViewToShowMessage(const QString& message) {
    pathModel_->setPathViewToShowMessage(message);
    resizePathViewColumns();
}

void TWResultsWindowController::resizePathViewColumns() {
    QTableView* path = ui_->pathTableView;
    QHeaderView* header = path->horizontalHeader();
    if (pathModel_->showsMessage())
        return; // the one column fills the view
    int last = pathModel_->componentCount() - 1;
    QStyleOptionViewItem option;
    option.initFrom(path);
    option.decorationSize = path->iconSize();
    for (int column = 0; column <= last; ++column) {
        QModelIndex index = pathModel_->index(0, column);
        int wanted = path->itemDelegateForIndex(index)->sizeHint(option, index).width();
        header->resizeSection(column,
                              std::max(kPathViewMinimumColumnWidth, wanted + kPathViewCellSpacing));
    }
    path->scrollTo(pathModel_->index(0, last));
}

void TWResultsWindowController::scrollPathView(QPoint angleDelta) {
    // The path view is one row wide, so a wheel turned either way moves along the path: a
    // component a notch, toward "/" when turned up (or tilted left). Without this, a deep
    // path's first components could not be reached: the view has no scroll bars.
    int delta = std::abs(angleDelta.x()) > std::abs(angleDelta.y()) ? angleDelta.x()
                                                                     : angleDelta.y();
    pathWheelDelta_ += delta;
    int steps = pathWheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    pathWheelDelta_ %= QWheelEvent::DefaultDeltasPerStep;
    QScrollBar* bar = ui_->pathTableView->horizontalScrollBar();
    bar->setValue(bar->value() - steps);
}

void TWResultsWindowController::pathTableAction(const QPoint& position) {
    if (pathModel_->componentCount() <= 1)
        return; // a message, not a path
    currentTable_ = Table::path;
    QTableView* path = ui_->pathTableView;
    int column = path->columnAt(position.x());
    if (column < 0) {
        path->clearSelection();
        return;
    }
    path->selectionModel()->setCurrentIndex(pathModel_->index(0, column),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Columns);
}

void TWResultsWindowController::pathTableDoubleAction(const QPoint& position) {
    if (pathModel_->componentCount() <= 1)
        return;
    pathTableAction(position);
    revealInFinder();
}

// ---- Menu validation, columns and icon size ----

bool TWResultsWindowController::validateMenuItem(QAction* item) {
    int tag = tagOf(item);
    switch (tag) {
    case kTagAlways:
        return true;
    case kTagRevealable:
        if (currentTable_ == Table::files)
            return filesSelection_->selectedRowCount() > 0;
        if (currentTable_ == Table::path)
            return ui_->pathTableView->selectionModel()->hasSelection();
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
    validateMenuItem(item);
}

void TWResultsWindowController::increaseSize() {
    iconSize_ = std::min(iconSize_ * 2, kLargestIconSize);
    applyIconSize();
}

void TWResultsWindowController::decreaseSize() {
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
    if (reveal_)
        disconnect(reveal_, &TWRevealService::revealFailed, this, nullptr);
    reveal_ = service;
    if (!reveal_)
        return;
    connect(reveal_, &TWRevealService::revealFailed, this, [this](const QByteArray& rawPath) {
        showAlert(tr("%1 could not be shown: no file manager answered, and its folder could "
                     "not be opened.")
                      .arg(display(rawPath.toStdString())),
                  QStringLiteral("revealAlert"));
    });
}

void TWResultsWindowController::revealInFinder() {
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
    ui_->filesTable->scrollTo(filesModel_->index(row, 0));
    if (reveal_)
        reveal_->revealPath(node->absolutePath());
}

void TWResultsWindowController::revealFromPathTableView() {
    const QModelIndexList selected = ui_->pathTableView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    int column = selected.front().column();
    std::string path = pathModel_->pathToPathViewComponent(column);
    if (path.empty())
        return;
    ui_->pathTableView->scrollTo(pathModel_->index(0, column));
    if (reveal_)
        reveal_->revealPath(path);
}

void TWResultsWindowController::openSelectedFiles() {
    if (currentTable_ != Table::files)
        return;
    int count = filesSelection_->selectedRowCount();
    if (count == 0)
        return;
    if (count <= kFilesOpenedWithoutAsking) {
        openFiles(commands_->selectedExistingFiles());
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Question, QString(),
                                     tr("Open %L1 files?").arg(count),
                                     QMessageBox::Open | QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("openManyQuestion"));
    question->setInformativeText(tr("Each opens in the application its kind opens with."));
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::finished, this, [this, question] {
        if (question->clickedButton() == question->button(QMessageBox::Open))
            openFiles(commands_->selectedExistingFiles());
    });
    question->open();
}

void TWResultsWindowController::openFiles(const std::vector<TWFileSystemPathRef>& files) {
    std::vector<std::string> refused;
    for (const TWFileSystemPathRef& node : files)
        if (!opener_ || !opener_->openPath(node->absolutePath()))
            refused.push_back(node->absolutePath());
    if (refused.empty())
        return;
    QString message = tr("%1 could not be opened: no application answered for it.")
                          .arg(display(refused.front()));
    if (refused.size() > 1)
        message = tr("%1 and %Ln more file(s) could not be opened: no application answered "
                     "for them.",
                     nullptr, static_cast<int>(refused.size() - 1))
                      .arg(display(refused.front()));
    showAlert(message, QStringLiteral("openAlert"));
}

void TWResultsWindowController::moveFilesToTrash() {
    if (currentTable_ != Table::files || trashOperation_)
        return;
    TWFileCommands::TrashPlan plan = commands_->planMoveToTrash();
    if (plan.referenceFiles > 0) {
        showAlert(tr("The selection holds %n file(s) in reference folders. Files in reference "
                     "folders are never moved to the Trash.",
                     nullptr, plan.referenceFiles),
                  QStringLiteral("referenceAlert"));
        emit trashCommandFinished();
        return;
    }
    if (plan.nodes.empty()) {
        emit trashCommandFinished();
        return;
    }
    confirmSimilarPictures(std::move(plan));
}

void TWResultsWindowController::confirmSimilarPictures(TWFileCommands::TrashPlan plan) {
    // Similar pictures are no copies: what stays is what the user left unselected, and it
    // must be there; the question says what goes and what stays.
    int pictureGroups = 0;
    int picturesToGo = 0;
    QString keptName;
    std::unordered_set<const TWFileSystemPath*> going;
    for (const TWFileSystemPathRef& node : plan.nodes)
        going.insert(node.get());
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const TWDuplicateGroup& group = *plan.groups[g];
        if (!group.isPictureGroup())
            continue;
        if (g < plan.losesEveryCopy.size() && plan.losesEveryCopy[g]) {
            showAlert(tr("The selection holds every picture of a group of similar pictures. "
                         "They are similar, not identical: leave the picture to keep unselected."),
                      QStringLiteral("keepPictureAlert"));
            emit trashCommandFinished();
            return;
        }
        ++pictureGroups;
        bool named = false;
        for (const TWFileSystemPathRef& node : group.fsNodes()) {
            if (going.contains(node.get()))
                ++picturesToGo;
            else if (!named && keptName.isEmpty() && !node->hasMovedToTrash())
                keptName = QString::fromStdString(node->displayName()), named = true;
        }
    }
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
    askToMoveToTrash(text, QStringLiteral("similarPicturesQuestion"),
                     [this, plan] { confirmEveryCopy(plan); });
}

void TWResultsWindowController::confirmEveryCopy(TWFileCommands::TrashPlan plan) {
    const int count = static_cast<int>(plan.nodes.size());
    if (plan.groupsLosingEveryCopy == 0 && count <= kFilesTrashedWithoutAsking) {
        startTrashOperation(std::move(plan));
        return;
    }
    std::uint64_t bytes = 0;
    for (const TWFileSystemPathRef& node : plan.nodes)
        bytes += node->fileSize();
    // One question: about the copies that would all go, else about the many files.
    const bool everyCopy = plan.groupsLosingEveryCopy > 0;
    askToMoveToTrash(
        everyCopy ? tr("The selection holds every copy of %n group(s). Move them all to the Trash?",
                       nullptr, plan.groupsLosingEveryCopy)
                  : tr("Move %n file(s) to the Trash?", nullptr, count),
        everyCopy ? QStringLiteral("everyCopyQuestion") : QStringLiteral("manyFilesQuestion"),
        [this, plan] { startTrashOperation(plan); },
        tr("%n file(s), %1 in all.", nullptr, count).arg(sizeText(bytes)));
}

void TWResultsWindowController::askToMoveToTrash(const QString& text, const QString& name,
                                                 std::function<void()> onYes,
                                                 const QString& informativeText) {
    auto* question = new QMessageBox(QMessageBox::Warning, QString(), text,
                                     QMessageBox::Yes | QMessageBox::Cancel, this);
    question->setObjectName(name);
    question->setInformativeText(informativeText);
    question->button(QMessageBox::Yes)->setText(tr("Move to Trash"));
    question->setDefaultButton(QMessageBox::Cancel);
    question->setEscapeButton(QMessageBox::Cancel);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::finished, this, [this, question, onYes = std::move(onYes)] {
        if (question->clickedButton() == question->button(QMessageBox::Yes))
            onYes();
        else
            emit trashCommandFinished();
    });
    question->open();
}

void TWResultsWindowController::startTrashOperation(TWFileCommands::TrashPlan plan) {
    trashOperation_ = new TWTrashOperation(std::move(plan), trash_, this);
    trashOperation_->setHooks(trashHooks_);
    connect(trashOperation_, &TWTrashOperation::finished, this,
            &TWResultsWindowController::trashOperationFinished);
    trashOperation_->start();
}

void TWResultsWindowController::trashOperationFinished() {
    const TWTrashSummary summary =
        TWTrashSummary::of(trashOperation_->movedCount(), trashOperation_->notMoved());
    const std::uint64_t movedBytes = trashOperation_->movedBytes();
    for (const auto& [node, formerPath] : trashOperation_->movedFrom())
        filesModel_->noteMovedToTrash(node, formerPath);
    endTrashOperation();
    // Moved files turn gray and show "Trash"; the files that did not move stay selected.
    filesModel_->forgetAllRows();
    std::vector<int> left;
    for (int row : commands_->selectedRows())
        if (TWFileSystemPath* node = filesModel_->nodeAtRow(row); node && !node->hasMovedToTrash())
            left.push_back(row);
    commands_->selectRows(left);
    if (left.empty())
        setPathViewToShowMessage(QString());
    // The status line tells what went, also under a sheet about what did not.
    QString status = summary.text;
    if (movedBytes > 0)
        status += QLatin1Char(' ') +
                  tr("Emptying the Trash frees %1.").arg(sizeText(movedBytes));
    ui_->statusField->setText(status);
    if (!summary.needsSheet) {
        emit trashCommandFinished();
        return;
    }
    auto* sheet = new QMessageBox(QMessageBox::Warning, QString(), summary.text, QMessageBox::Ok,
                                  this);
    sheet->setObjectName(QStringLiteral("trashAlert"));
    // Paths are no markup.
    sheet->setInformativeText(
        Qt::convertFromPlainText(summary.informativeText, Qt::WhiteSpaceNormal));
    sheet->setDetailedText(summary.detailedText);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    emit trashCommandFinished();
}

void TWResultsWindowController::endTrashOperation() {
    if (trashOperation_)
        trashOperation_->deleteLater();
    trashOperation_ = nullptr;
}

void TWResultsWindowController::showAlert(const QString& message, const QString& objectName) {
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, this);
    alert->setObjectName(objectName);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// ---- Keep rules and saved results ----

void TWResultsWindowController::addKeepAndSavedResultsCommands() {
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
    ui_->menuFile->insertActions(ui_->actionCloseWindow, {open, save});
    ui_->menuFile->insertSeparator(ui_->actionCloseWindow);
    QAction* quit = command("actionQuit", tr("&Quit"), kTagAlways);
    quit->setShortcut(QKeySequence::Quit);
    ui_->menuFile->addAction(quit);
    connect(quit, &QAction::triggered, this, &TWResultsWindowController::quitRequested);
    QAction* byRule = command("actionSelectByRule", tr("Select by R&ule…"), kTagFilesListed);
    ui_->menuEdit->addAction(byRule);
    connect(open, &QAction::triggered, this, &TWResultsWindowController::openResults);
    connect(save, &QAction::triggered, this, &TWResultsWindowController::saveResults);
    connect(byRule, &QAction::triggered, this, &TWResultsWindowController::selectByRule);

    fileChooser_ = [](QWidget* parent, bool forSaving) {
        const QString filter = tr("Twinfind results (*.json);;All files (*)");
        return forSaving ? QFileDialog::getSaveFileName(parent, tr("Save Results"), QString(),
                                                        filter)
                         : QFileDialog::getOpenFileName(parent, tr("Open Results"), QString(),
                                                        filter);
    };
}

void TWResultsWindowController::addSortFilterAndRemoveCommands() {
    // Files: a click on a column's header sorts each group's files by it.
    QHeaderView* header = ui_->filesTable->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this,
            &TWResultsWindowController::sortFilesByColumn);
    QSettings settings;
    const int column = settings.value(QLatin1String(kFilesSortColumnKey), -1).toInt();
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
        item->setChecked(static_cast<int>(order) == stored);
        orders->addAction(item);
        byMenu->addAction(item);
        groupsOrderItems_ << item;
        connect(item, &QAction::triggered, this, [this, order] { setGroupsOrder(order); });
    }
    if (stored > 0 && stored <= static_cast<int>(TWGroupsTableModel::Order::name))
        groupsModel_->setOrder(static_cast<TWGroupsTableModel::Order>(stored));

    // A filter over the groups, above the tables.
    filterField_ = new QLineEdit(this);
    filterField_->setObjectName(QStringLiteral("filterField"));
    filterField_->setPlaceholderText(tr("Filter by name or path"));
    filterField_->setClearButtonEnabled(true);
    ui_->mainLayout->insertWidget(ui_->mainLayout->indexOf(ui_->startPathProblemsBar) + 1,
                                  filterField_);
    connect(filterField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        regroup([this, text] { groupsModel_->setFilterText(text); });
    });

    QAction* remove = new QAction(tr("Re&move from Results"), this);
    remove->setObjectName(QStringLiteral("actionRemoveFromResults"));
    remove->setProperty("tag", kTagRemovable);
    remove->setShortcut(QKeySequence(Qt::Key_Backspace));
    ui_->menuEdit->insertAction(ui_->actionInvertSelection, remove);
    ui_->menuEdit->insertSeparator(ui_->actionInvertSelection);
    connect(remove, &QAction::triggered, this, &TWResultsWindowController::removeFromResults);
}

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
    for (QAction* item : groupsOrderItems_)
        item->setChecked(item->objectName().endsWith(QString::number(static_cast<int>(order))));
    regroup([this, order] { groupsModel_->setOrder(order); });
    QSettings().setValue(QLatin1String(kGroupsOrderKey), static_cast<int>(order));
}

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
    groupsSelection_->setSelectedRows(rows);
    groupsSelectionDidChange(); // also when nothing was selected: the files table empties
}

void TWResultsWindowController::removeFromResults() {
    if (!validateMenuItem(findChild<QAction*>(QStringLiteral("actionRemoveFromResults"))))
        return;
    std::unordered_set<const TWDuplicateGroup*> leaving;
    if (currentTable_ == Table::groups) {
        for (int row : groupsSelection_->selectedRowList())
            if (const TWDuplicateGroupRef* group = groupsModel_->groupAtRow(row))
                leaving.insert(group->get());
    } else {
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
        selectedGroups_.update();
        filesModel_->endRefill();
    }
    for (const TWDuplicateGroupRef& group : groupsModel_->allGroups())
        if (leaving.contains(group.get()))
            for (const TWFileSystemPathRef& node : group->fsNodes())
                keptFiles_.erase(node.get());
    regroup([this, &leaving] {
        groupsModel_->removeGroups({leaving.begin(), leaving.end()});
    });
    if (controller_)
        controller_->setAllGroups(groupsModel_->allGroups());
    updateSelectionStatus();
}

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

void TWResultsWindowController::saveResults() {
    if (!controller_ || controller_->isRunning())
        return;
    // A results file keeps files and their versions; a whole folder's recorded contents, which
    // its checks before a move need, would be lost.
    for (const TWDuplicateGroupRef& group : controller_->allGroups()) {
        if (group->firstNode()->recordedFolder()) {
            showAlert(tr("These results hold whole folders, which a results file cannot keep. "
                         "To save results, search without \"Whole folders\"."),
                      QStringLiteral("saveWholeFoldersAlert"));
            return;
        }
    }
    const QString file = fileChooser_ ? fileChooser_(this, true) : QString();
    if (file.isEmpty())
        return;
    TWSavedResults results = savedResultsOf(*controller_);
    for (const TWDuplicateGroupRef& group : results.groups)
        for (const TWFileSystemPathRef& node : group->fsNodes())
            if (keptFiles_.contains(node.get()))
                results.kept.insert(node.get());
    if (const int error = saveResultsToFile(QFile::encodeName(file).toStdString(), results)) {
        showAlert(tr("Couldn't save the results to %1: %2")
                      .arg(file, QString::fromLocal8Bit(std::strerror(error))),
                  QStringLiteral("saveAlert"));
        return;
    }
    unsavedChoices_ = false;
}

void TWResultsWindowController::openResults() {
    const QString file = fileChooser_ ? fileChooser_(this, false) : QString();
    if (!file.isEmpty())
        emit openResultsRequested(file);
}
