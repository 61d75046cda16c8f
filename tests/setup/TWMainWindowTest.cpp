/*
 * Tests the main window controller: which of the standard and advanced views it shows from the
 * stored default-view preference, and how toggling swaps the views while keeping the window's
 * position and each control's state. It also covers folder drops, closing and quitting, and the
 * preferences dialog's digest cache. Each test builds its controller through restart(), which
 * flushes settings first so the controller reads what the test stored. init removes the
 * default-view key, so a test begins as a first launch unless it writes one. Launches, quit
 * questions and opened results go through one recording launcher, which tests reset where they
 * count.
 */
#include "TWSetupTestMain.h"
#include "TWSetupTestSupport.h"
#include "model/TWDigestCache.h"
#include "setup/TWAdvancedViewController.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWPreferences.h"
#include "setup/TWPreferencesDialog.h"
#include "setup/TWStandardViewController.h"
#include "support/TWFixtureTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <memory>

// Qt Test runs each private slot as a test and calls init before each one; a slot with a _data
// partner runs once per row added there.
class TWMainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void firstLaunchShowsTheAdvancedViewAndTogglesBackAndForth();
    void preferenceAcrossRestarts_data();
    void preferenceAcrossRestarts();
    void swapKeepsTheTopLeftCornerAndFitsTheView();
    void swapResetsNothingInAView();
    void togglingOpensNoOtherWindow();
    void menuItemReadsToggle();
    void droppedFoldersBecomeTheStartPathsOfBothViews();
    void closingTheMainWindowLeavesTheSearchWindowsOpen();
    void quitAsksOnceAndClosesEveryWindow();
    void startFoldersHoldAcrossTheSwitch();
    void preferencesTurnTheDigestCacheOnAndEmptyIt();

private:
    static QString storedPreference();
    std::unique_ptr<TWMainWindowController> restart();

    // The recording launcher handed to every controller restart() builds. It keeps its record from
    // test to test, so tests that count launches or quit questions reset the count first.
    TWRecordingLauncher launcher_;
};

void TWMainWindowTest::init() {
    // Without the key the controller falls back to the advanced view, as the first test checks.
    QSettings().remove(QLatin1String(TWMainWindowController::kDefaultViewKey));
}

QString TWMainWindowTest::storedPreference() {
    QSettings settings;
    // sync reloads stored settings, so the value written through the controller's own QSettings is
    // seen; an absent key reads as an empty QString.
    settings.sync();
    return settings.value(QLatin1String(TWMainWindowController::kDefaultViewKey)).toString();
}

// A new run of the application: a new controller that reads the preference afresh.
std::unique_ptr<TWMainWindowController> TWMainWindowTest::restart() {
    // Flushes what the test stored with setValue, so the new controller reads it the way a later
    // run would.
    QSettings().sync();
    return std::make_unique<TWMainWindowController>(launcher_);
}

void TWMainWindowTest::firstLaunchShowsTheAdvancedViewAndTogglesBackAndForth() {
    auto window = restart();
    QCOMPARE(window->mainWindow()->centralWidget(), window->advancedViewController()->view());
    // Showing the default view on a first launch writes nothing; only a toggle stores a
    // preference.
    QVERIFY(!QSettings().contains(QLatin1String(TWMainWindowController::kDefaultViewKey)));

    // The menu item toggles the view, and the stored preference names the view now shown.
    window->advancedMenuItem()->trigger();
    QCOMPARE(storedPreference(), QStringLiteral("standard"));
    QCOMPARE(window->mainWindow()->centralWidget(), window->standardViewController()->view());

    window->advancedMenuItem()->trigger();
    QCOMPARE(storedPreference(), QStringLiteral("advanced"));
    QCOMPARE(window->mainWindow()->centralWidget(), window->advancedViewController()->view());
}

void TWMainWindowTest::preferenceAcrossRestarts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("advancedShown");
    QTest::addColumn<QString>("storedByToggle");
    // Only text equal to advanced, ignoring case, selects the advanced view; any other text, the
    // empty one included, selects the standard view. In every row the toggle stores the lowercase
    // name of the view it switches to: ADVANCED shows advanced, then the toggle stores standard.
    QTest::newRow("advanced") << QStringLiteral("advanced") << true << QStringLiteral("standard");
    QTest::newRow("ADVANCED") << QStringLiteral("ADVANCED") << true << QStringLiteral("standard");
    QTest::newRow("standard") << QStringLiteral("standard") << false << QStringLiteral("advanced");
    QTest::newRow("Standard") << QStringLiteral("Standard") << false << QStringLiteral("advanced");
    QTest::newRow("other text") << QStringLiteral("simple") << false << QStringLiteral("advanced");
    QTest::newRow("empty text") << QString() << false << QStringLiteral("advanced");
}

void TWMainWindowTest::preferenceAcrossRestarts() {
    QFETCH(QString, stored);
    QFETCH(bool, advancedShown);
    QFETCH(QString, storedByToggle);
    QSettings().setValue(QLatin1String(TWMainWindowController::kDefaultViewKey), stored);

    auto window = restart();
    QWidget* expected = advancedShown ? window->advancedViewController()->view()
                                      : window->standardViewController()->view();
    QCOMPARE(window->mainWindow()->centralWidget(), expected);
    QCOMPARE(storedPreference(), stored); // reading does not write

    // Toggling writes the other view's name even when the stored text was odd, so simple becomes
    // advanced.
    window->toggleView();
    QCOMPARE(storedPreference(), storedByToggle);
    // Ends this run before the next controller is built.
    window.reset();

    // The next run starts with the view the toggle left.
    window = restart();
    expected = advancedShown ? window->standardViewController()->view()
                             : window->advancedViewController()->view();
    QCOMPARE(window->mainWindow()->centralWidget(), expected);
}

void TWMainWindowTest::swapKeepsTheTopLeftCornerAndFitsTheView() {
    auto window = restart();
    QMainWindow* main = window->mainWindow();
    // A fixed position that every swap must keep as the window's top-left corner.
    main->move(140, 90);
    main->show();
    // Positions and sizes settle only once the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const QPoint topLeft = main->pos();
    QSize advanced = window->advancedViewController()->viewSize();
    QSize standard = window->standardViewController()->viewSize();
    // The advanced view is larger in both directions, so each swap must shrink or grow the window
    // both ways.
    QVERIFY(advanced.height() > standard.height());
    QVERIFY(advanced.width() > standard.width());
    // QTRY polls because the window may reach the view's size only after queued layout and resize
    // events.
    QTRY_COMPARE(main->centralWidget()->size(), advanced);

    // Two full rounds check that repeated swaps do not shift the corner or the sizes.
    for (int round = 0; round < 2; ++round) {
        window->toggleView();
        QTRY_COMPARE(main->centralWidget()->size(), standard);
        QCOMPARE(main->pos(), topLeft);
        QCOMPARE(main->centralWidget(), window->standardViewController()->view());

        window->toggleView();
        QTRY_COMPARE(main->centralWidget()->size(), advanced);
        QCOMPARE(main->pos(), topLeft);
    }

    // Loading the view shown again runs the same steps and changes nothing.
    window->loadAdvancedView();
    QTRY_COMPARE(main->centralWidget()->size(), advanced);
    QCOMPARE(main->pos(), topLeft);
}

void TWMainWindowTest::swapResetsNothingInAView() {
    auto window = restart();
    // The same widget pointer is compared after the swaps, so the standard view is kept, not
    // rebuilt.
    QWidget* standard = window->standardViewController()->view();
    window->loadStandardView();
    control<QCheckBox>(standard, "matchNamesButton")->click();
    control<QRadioButton>(standard, "similarRadio")->click();
    control<QCheckBox>(standard, "filterSizesButton")->click();
    control<QLineEdit>(standard, "filterSizesSizeField")->setText(QStringLiteral("42"));
    control<QComboBox>(standard, "filterSizesSizePopUp")->setCurrentIndex(2);
    // Start paths set only in the standard view must still be there after the swaps.
    window->standardViewController()->setStartPaths({"/srv"});
    QWidget* advanced = window->advancedViewController()->view();
    window->loadAdvancedView();
    control<QCheckBox>(advanced, "filterExtensionButton")->click();
    control<QAbstractButton>(advanced, "extensionPlusButton")->click();
    // Both views' dictionaries are taken before the swaps; describe turns each into text that can
    // be compared.
    TWSearchParams standardBefore = window->standardViewController()->searchParams();
    TWSearchParams advancedBefore = window->advancedViewController()->searchParams();

    // Three toggles from the advanced view: standard, advanced, standard.
    window->toggleView();
    window->toggleView();
    window->toggleView();

    QCOMPARE(window->mainWindow()->centralWidget(), standard);
    QCOMPARE(describe(window->standardViewController()->searchParams()), describe(standardBefore));
    QCOMPARE(describe(window->advancedViewController()->searchParams()), describe(advancedBefore));
    QCOMPARE(window->standardViewController()->startPaths(), std::vector<std::string>{"/srv"});
    // The names box was turned on, so the radios stay enabled; the size filter box was turned on,
    // so the size field does too.
    QVERIFY(control<QRadioButton>(standard, "similarRadio")->isEnabled());
    QVERIFY(control<QLineEdit>(standard, "filterSizesSizeField")->isEnabled());
}

// The blank view that fills the window while it is resized once appeared as a window of its
// own, with every toggle.
void TWMainWindowTest::togglingOpensNoOtherWindow() {
    auto window = restart();
    window->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window->mainWindow()));
    // Collects the visible top-level widgets; only the main window may be among them.
    auto shownWindows = [] {
        QList<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                shown << widget;
        return shown;
    };
    QCOMPARE(shownWindows(), QList<QWidget*>{window->mainWindow()});
    // Three toggles cover both directions and one repeat.
    for (int round = 0; round < 3; ++round) {
        window->advancedMenuItem()->trigger();
        QTest::qWait(50); // the toolkit shows a widget it was given on the next turn
        QCOMPARE(shownWindows(), QList<QWidget*>{window->mainWindow()});
    }
}

void TWMainWindowTest::menuItemReadsToggle() {
    auto window = restart();
    QCOMPARE(window->advancedMenuItem()->text(), QStringLiteral("Toggle advanced/standard mode"));
    // Setting the item up again does not connect it twice: one trigger is one toggle.
    window->setAdvancedMenuItemToToggle();
    // Starting from the advanced view, one toggle stores standard; a double connection would
    // toggle twice and store advanced again.
    window->advancedMenuItem()->trigger();
    QCOMPARE(storedPreference(), QStringLiteral("standard"));
}

void TWMainWindowTest::droppedFoldersBecomeTheStartPathsOfBothViews() {
    TWFixtureTree tree;
    std::string one = tree.folder("one");
    std::string two = tree.folder("Zwei \xc3\xa4");
    std::string file = tree.file("file.txt");
    auto window = restart();
    QMainWindow* main = window->mainWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));

    QMimeData mime;
    // One drop mixes a folder, a file, a remote URL and a second folder. Only the two local
    // folders, in drop order, become the start paths.
    mime.setUrls({QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(one))),
                  QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file))),
                  QUrl(QStringLiteral("https://example.org/folder/")),
                  QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(two)))});
    // The events go straight to the main window at its centre, so no real drag is needed.
    QPoint inside = main->rect().center();
    QDragEnterEvent enter(inside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main, &drop);
    QVERIFY(drop.isAccepted());

    const std::vector<std::string> expected{one, two};
    QCOMPARE(window->standardViewController()->startPaths(), expected);
    QCOMPARE(window->advancedViewController()->startPaths(), expected);
    // The pop-up shows entry 2, the one that runs the folder panel, since the paths came from a
    // choice rather than from home or the volumes.
    QCOMPARE(control<QComboBox>(window->advancedViewController()->view(), "startFolderPopUp")
                 ->currentIndex(),
             2);

    // Files alone are refused.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file)))});
    QDragEnterEvent refused(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // A QEvent starts out accepted, so the flag is cleared first and only the window's handler
    // could set it again.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(main, &refused);
    QVERIFY(!refused.isAccepted());
}

// Folders chosen in one view are the other view's after a switch, both ways, and a search
// started there walks them.
void TWMainWindowTest::startFoldersHoldAcrossTheSwitch() {
    TWFixtureTree tree;
    const std::string one = tree.folder("one");
    const std::string two = tree.folder("two");
    // The stored standard preference makes this run start in the standard view.
    QSettings().setValue(QLatin1String(TWMainWindowController::kDefaultViewKey),
                         QStringLiteral("standard"));
    auto window = restart();
    TWStandardViewController* standard = window->standardViewController();
    // The folder panel becomes a function that returns both folders at once without showing a
    // dialog.
    standard->setFolderPanel([&](QWidget*) {
        return std::optional<QStringList>({QFile::decodeName(QByteArray::fromStdString(one)),
                                           QFile::decodeName(QByteArray::fromStdString(two))});
    });
    // Action 2 runs the folder panel and takes its folders as the start paths.
    standard->startFolderAction(2);
    window->toggleView();
    TWAdvancedViewController* advanced = window->advancedViewController();
    QCOMPARE(window->mainWindow()->centralWidget(), advanced->view());
    QCOMPARE(advanced->startPaths(), (std::vector<std::string>{one, two}));
    QCOMPARE(control<QComboBox>(advanced->view(), "startFolderPopUp")->currentIndex(), 2);
    control<QCheckBox>(advanced->view(), "matchSizesButton")->setChecked(true);
    // Cleared so the count below covers this search alone.
    launcher_.launches.clear();
    advanced->startNewSearch();
    QCOMPARE(launcher_.launches.size(), std::size_t(1));
    QCOMPARE(launcher_.launches.front().startPaths, (std::vector<std::string>{one, two}));

    // And back: the home folder chosen in the advanced view.
    advanced->startFolderAction(0);
    window->toggleView();
    QCOMPARE(standard->startPaths(), advanced->startPaths());
    QCOMPARE(control<QComboBox>(standard->view(), "startFolderPopUp")->currentIndex(), 0);
}

void TWMainWindowTest::closingTheMainWindowLeavesTheSearchWindowsOpen() {
    auto window = restart();
    window->mainWindow()->show();
    // A search window that stays open.
    QWidget searchWindow;
    searchWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&searchWindow));

    // Closing the main window leaves the application running with the search window; closing
    // that, the last window, ends it.
    bool openAfterClose = false;
    // Queued steps: close the main window at once, record at 50 ms whether the search window is
    // still shown, then close that window at 100 ms. exec runs them in order.
    QTimer::singleShot(0, window->mainWindow(), &QWidget::close);
    QTimer::singleShot(50, &searchWindow, [&] { openAfterClose = searchWindow.isVisible(); });
    QTimer::singleShot(100, &searchWindow, &QWidget::close);
    // If closing the last window does not end the loop, the safety timer ends it with 1 after 10
    // s, so a hang fails rather than blocks.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(10000);
    // Exit code 0 means the loop ended because the last window closed, not because of the safety
    // timer.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(openAfterClose);
    QVERIFY(!window->mainWindow()->isVisible());
}

// File › Quit asks the launcher once; answered no, every window stays, else all close.
void TWMainWindowTest::quitAsksOnceAndClosesEveryWindow() {
    auto window = restart();
    window->mainWindow()->show();
    QWidget searchWindow;
    searchWindow.show();
    // The Quit item is found by object name among the main window's children.
    auto* quit = window->mainWindow()->findChild<QAction*>(QStringLiteral("quitMenuItem"));
    QVERIFY(quit);
    // Reset so the counts below are this test's own; the first answer refuses to quit.
    launcher_.quitQuestions = 0;
    launcher_.quitAnswer = false;
    quit->trigger();
    QCOMPARE(launcher_.quitQuestions, 1);
    QVERIFY(window->mainWindow()->isVisible());
    QVERIFY(searchWindow.isVisible());
    launcher_.quitAnswer = true;
    quit->trigger();
    // A second trigger asks again: one question per trigger.
    QCOMPARE(launcher_.quitQuestions, 2);
    QVERIFY(!window->mainWindow()->isVisible());
    QVERIFY(!searchWindow.isVisible());
}

// File › Preferences: the digest cache is off until the box is checked, the box is the
// preference, and Clear Cache empties the cache that XDG_CACHE_HOME holds (a temporary folder
// here).
void TWMainWindowTest::preferencesTurnTheDigestCacheOnAndEmptyIt() {
    // Without the key the digest cache is off.
    QSettings().remove(QLatin1String(TWPreferences::kDigestCacheKey));
    QVERIFY(!TWPreferences::digestCacheEnabled());
    {
        // Two entries, with inodes 1 and 2, stored under v in the default cache. The scope ends
        // this cache object before the dialog reads the same path.
        TWDigestCache cache(TWDigestCache::defaultPath());
        std::vector<TWCachedFile> files(2);
        files[0].inode = 1;
        files[1].inode = 2;
        cache.store("v", files);
    }
    auto window = restart();
    QAction* item =
        window->mainWindow()->findChild<QAction*>(QStringLiteral("preferencesMenuItem"));
    QVERIFY(item);
    item->trigger();
    TWPreferencesDialog* dialog = window->preferencesDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->digestCacheBox()->isChecked());
    // Only the start of the status text is fixed, with the count 2, so the full text is printed on
    // failure.
    QVERIFY2(dialog->cacheStatusLabel()->text().startsWith(QStringLiteral("Files kept: 2 (")),
             qPrintable(dialog->cacheStatusLabel()->text()));

    // The box writes the preference at once, with no confirming step.
    dialog->digestCacheBox()->click();
    QVERIFY(TWPreferences::digestCacheEnabled());
    dialog->clearCacheButton()->click();
    QCOMPARE(dialog->cacheStatusLabel()->text(), QStringLiteral("The cache is empty."));
    QVERIFY(!dialog->clearCacheButton()->isEnabled());
    // A fresh cache on the same path counts zero files, so Clear emptied the storage and not only
    // the label.
    QCOMPARE(TWDigestCache(TWDigestCache::defaultPath()).fileCount(), 0u);

    // Opened again, it shows the stored choice; unchecked, the choice is gone.
    dialog->close();
    // The controller's pointer to the dialog becomes null only once the dialog is gone, which can
    // come after close returns, hence QTRY.
    QTRY_VERIFY(!window->preferencesDialog());
    item->trigger();
    QVERIFY(window->preferencesDialog()->digestCacheBox()->isChecked());
    window->preferencesDialog()->digestCacheBox()->click();
    QVERIFY(!TWPreferences::digestCacheEnabled());
}

TW_SETUP_TEST_MAIN(TWMainWindowTest)
#include "TWMainWindowTest.moc"
