/*
 * Owns the main window and swaps its central widget between the views of the standard and advanced
 * controllers. Both controllers are made when first asked for and keep their views; the window
 * never owns a view, so each swap takes the previous one out and the destructor takes out the
 * current one. The stored DefaultView value picks the view loadDefaultView shows, toggleView flips
 * it, and on a swap the incoming controller takes the start folders from the one whose view was
 * shown. Menu actions, folders dropped on the window and command-line paths are passed to the
 * launcher or the controllers.
 */
#include "setup/TWMainWindowController.h"

#include "setup/TWAdvancedViewController.h"
#include "setup/TWFolderListEditor.h"
#include "setup/TWPreferencesDialog.h"
#include "setup/TWReferenceFoldersRow.h"
#include "setup/TWSearchLauncher.h"
#include "setup/TWStandardViewController.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

namespace {

// Values stored under kDefaultViewKey; the advanced one is matched case-insensitively when read.
const char* const kAdvanced = "advanced";
const char* const kStandard = "standard";

} // namespace

TWMainWindowController::TWMainWindowController(TWSearchLauncher& launcher, QObject* parent)
    : QObject(parent), launcher_(launcher) {
    setUpWindow();
}

// The window is declared before the controllers and the blank view, so it is destroyed after them;
// taking the central widget out first keeps the window from deleting a widget it does not own.
TWMainWindowController::~TWMainWindowController() {
    // The views belong to their controllers, not to the window.
    mainWindow_->takeCentralWidget();
}

void TWMainWindowController::setUpWindow() {
    mainWindow_ = std::make_unique<QMainWindow>();
    mainWindow_->setObjectName(QStringLiteral("mainWindow"));
    mainWindow_->setWindowTitle(QStringLiteral("Twinfind"));
    mainWindow_->setAcceptDrops(true);
    // Drops on the window itself are handled in eventFilter.
    mainWindow_->installEventFilter(this);

    QMenu* fileMenu = mainWindow_->menuBar()->addMenu(tr("&File"));
    QAction* openResults = fileMenu->addAction(tr("&Open Results…"));
    openResults->setObjectName(QStringLiteral("openResultsMenuItem"));
    openResults->setShortcut(QKeySequence::Open);
    connect(openResults, &QAction::triggered, this, &TWMainWindowController::openResults);
    // The default chooser; setResultsFileChooser replaces it. A cancelled dialog returns an empty
    // string, which openResults ignores.
    resultsFileChooser_ = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, tr("Open Results"), QString(),
                                            tr("Twinfind results (*.json);;All files (*)"));
    };
    QAction* preferences = fileMenu->addAction(tr("&Preferences…"));
    preferences->setObjectName(QStringLiteral("preferencesMenuItem"));
    preferences->setShortcut(QKeySequence::Preferences);
    connect(preferences, &QAction::triggered, this, &TWMainWindowController::showPreferences);
    fileMenu->addSeparator();
    QAction* quit = fileMenu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setObjectName(QStringLiteral("quitMenuItem"));
    connect(quit, &QAction::triggered, this, &TWMainWindowController::quitApplication);
    QMenu* viewMenu = mainWindow_->menuBar()->addMenu(tr("&View"));
    // Its text and connection come from setAdvancedMenuItemToToggle.
    advancedMenuItem_ = viewMenu->addAction(QString());
    advancedMenuItem_->setObjectName(QStringLiteral("advancedMenuItem"));

    // Made before loadDefaultView, because resizeWindowAndInsertView puts it into the window.
    blankView_ = std::make_unique<QWidget>();
    loadDefaultView();
    setAdvancedMenuItemToToggle();
}

void TWMainWindowController::setAdvancedMenuItemToToggle() {
    advancedMenuItem_->setText(tr("Toggle advanced/standard mode"));
    // UniqueConnection keeps a second call from connecting twice; two connections would toggle
    // twice per click and leave the view unchanged.
    connect(advancedMenuItem_, &QAction::triggered, this, &TWMainWindowController::toggleView,
            Qt::UniqueConnection);
}

bool TWMainWindowController::defaultViewIsAdvanced() const {
    QVariant value = QSettings().value(kDefaultViewKey);
    // No value gives advanced, and "Advanced" does too; "standard" or any other text gives
    // standard.
    return !value.isValid() ||
           QString::compare(value.toString(), QLatin1String(kAdvanced), Qt::CaseInsensitive) == 0;
}

void TWMainWindowController::loadDefaultView() {
    if (defaultViewIsAdvanced())
        loadAdvancedView();
    else
        loadStandardView();
}

void TWMainWindowController::toggleView() {
    // With no value stored the current view reads as advanced, so the first toggle stores
    // "standard".
    QSettings().setValue(kDefaultViewKey,
                         QLatin1String(defaultViewIsAdvanced() ? kStandard : kAdvanced));
    loadDefaultView();
}

void TWMainWindowController::loadStandardView() {
    TWStandardViewController* controller = standardViewController();
    // Folders are carried over only when the advanced view is the one shown; at start-up nothing
    // is taken.
    if (advancedViewController_ && mainWindow_->centralWidget() == advancedViewController_->view())
        controller->takeStartFoldersFrom(*advancedViewController_);
    resizeWindowAndInsertView(controller->view(), controller->viewSize());
}

void TWMainWindowController::loadAdvancedView() {
    TWAdvancedViewController* controller = advancedViewController();
    if (standardViewController_ && mainWindow_->centralWidget() == standardViewController_->view())
        controller->takeStartFoldersFrom(*standardViewController_);
    resizeWindowAndInsertView(controller->view(), controller->viewSize());
}

// The first call creates the controller and loads its view; later calls reuse it, so a view's
// control state survives toggling.
TWStandardViewController* TWMainWindowController::standardViewController() {
    if (!standardViewController_) {
        standardViewController_ = std::make_unique<TWStandardViewController>(this);
        standardViewController_->loadView();
    }
    return standardViewController_.get();
}

TWAdvancedViewController* TWMainWindowController::advancedViewController() {
    if (!advancedViewController_) {
        advancedViewController_ = std::make_unique<TWAdvancedViewController>(this);
        advancedViewController_->loadView();
    }
    return advancedViewController_.get();
}

void TWMainWindowController::resizeWindowAndInsertView(QWidget* view, QSize viewSize) {
    // A widget taken out of the window has no parent and would become a window of its own:
    // the main window shows a new central widget on the event loop's next turn unless the
    // widget was hidden explicitly. Each one taken out is hidden so.
    auto takeOut = [this] {
        if (QWidget* taken = mainWindow_->takeCentralWidget())
            taken->hide();
    };
    // The previous view leaves the window but stays with its controller.
    takeOut();
    // The blank view stands in while the window is resized, so the previous view's minimum size
    // does not hold the window at its size.
    mainWindow_->setCentralWidget(blankView_.get());
    // The window's minimum size still holds the previous view's until its layout has seen
    // the blank view, and would stop it from shrinking.
    mainWindow_->layout()->activate();

    // The window's content below the menu bar is to be the view's size; a top-level
    // window's position is its frame's top-left corner, which resizing leaves in place.
    int menuHeight = 0;
    // A 600×400 view under a 24-pixel menu bar gives a 600×424 window; a hidden menu bar adds
    // nothing.
    if (QWidget* menu = mainWindow_->menuWidget(); menu && menu->isVisibleTo(mainWindow_.get()))
        menuHeight = menu->hasHeightForWidth() ? menu->heightForWidth(viewSize.width())
                                               : menu->sizeHint().height();
    mainWindow_->resize(viewSize.width(), viewSize.height() + menuHeight);

    // This takes out the blank view, which blankView_ still owns, and hides it.
    takeOut();
    mainWindow_->setCentralWidget(view);
    view->show();
    mainWindow_->layout()->activate();
}

void TWMainWindowController::setStartPaths(const std::vector<std::string>& paths) {
    // Both controllers are created here if needed, so the view not shown is loaded too.
    standardViewController()->setChosenFolders(paths);
    advancedViewController()->setChosenFolders(paths);
}

void TWMainWindowController::setReferenceFolders(const std::vector<std::string>& paths) {
    // The advanced controller is created here even while the standard view is shown.
    advancedViewController()->referenceFoldersRow()->setFolders(paths);
}

void TWMainWindowController::openResults() {
    const QString file = resultsFileChooser_ ? resultsFileChooser_(mainWindow_.get()) : QString();
    if (!file.isEmpty())
        launcher_.openSavedResults(QFile::encodeName(file).toStdString());
}

void TWMainWindowController::quitApplication() {
    // A false answer from mayQuit leaves every window open and the event loop running.
    if (!launcher_.mayQuit(mainWindow_.get()))
        return;
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

bool TWMainWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mainWindow_.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // DragEnter must be accepted for the window to receive the Drop; without folders the event
        // goes on to the default handling.
        if (!TWFolderListEditor::draggedFolders(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> folders = TWFolderListEditor::draggedFolders(drop->mimeData());
        if (!folders.empty()) {
            // Dropped folders go to both views, not only the one shown.
            setStartPaths(folders);
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TWPreferencesDialog* TWMainWindowController::preferencesDialog() const {
    return preferencesDialog_;
}

void TWMainWindowController::showPreferences() {
    if (!preferencesDialog_) {
        preferencesDialog_ = new TWPreferencesDialog(mainWindow_.get());
        // Closing deletes the dialog, the QPointer then reads null, and the next call makes a new
        // one.
        preferencesDialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    preferencesDialog_->show();
    preferencesDialog_->raise();
    preferencesDialog_->activateWindow();
}
