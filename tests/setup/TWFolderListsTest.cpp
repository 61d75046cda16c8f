// The start-folder and excluded-folder lists of the two views, on the real widgets: what adds,
// what removes, what is remembered, and what a search is handed.
#include "TWSetupTestMain.h"
#include "TWSetupTestSupport.h"
#include "engine/TWSearchSettings.h"
#include "setup/TWAdvancedViewController.h"
#include "setup/TWFolderListEditor.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWPreferences.h"
#include "setup/TWStandardViewController.h"
#include "support/TWFixtureTree.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <memory>

namespace {

// Converts a byte path to the text a widget shows, using Qt's file-name decoding, so it can be
// compared with list rows and typed into fields.
QString shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Collects the visible text of every row, in list order.
QStringList rows(const TWFolderListEditor* editor) {
    QStringList texts;
    for (int row = 0; row < editor->list()->count(); ++row)
        texts << editor->list()->item(row)->text();
    return texts;
}

// Drags the items onto the widget and drops them there; whether the drop was taken.
bool dropOn(QWidget* target, const QList<QUrl>& urls) {
    // The mime data carries only the URLs. Each event is marked unaccepted before it is sent, so
    // an accepted event means the target took it.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint inside = target->rect().center();
    QDragEnterEvent enter(inside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(target, &enter);
    // A refused drag-enter ends the drag there, and no drop event is sent, as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Builds a file URL from the decoded path, as a file manager would supply in a drag.
QUrl urlOf(const std::string& path) {
    return QUrl::fromLocalFile(shown(path));
}

} // namespace

class TWFolderListsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void choosingAgainAddsEachFolderOnce_data();
    void choosingAgainAddsEachFolderOnce();
    void aPopUpChoiceIsReplacedByTheFirstFolderAdded();
    void removeButtonAndDeleteKeyTakeOutTheSelectedRows();
    void droppedFoldersAreAddedToTheListTheyFallOn();
    void aTypedPathIsAddedWhenItNamesAFolder();
    void excludedFoldersAreRememberedAndHandedToTheSearch();
    void excludedFoldersHoldAcrossTheSwitch();
    void newButtonsOfTheStandardViewHaveMnemonics();

private:
    TWSearchViewController* controller(const QString& which);

    // Records each search a view launches, so tests can check whether a key press or a button
    // started one.
    TWRecordingLauncher launcher_;
    std::unique_ptr<TWMainWindowController> window_;
};

void TWFolderListsTest::init() {
    // Clearing the saved default view and the excluded folders keeps one test's stored settings
    // from reaching the next.
    QSettings().remove(QLatin1String(TWMainWindowController::kDefaultViewKey));
    QSettings().remove(QLatin1String(TWPreferences::kExcludedFoldersKey));
    launcher_.launches.clear();
    // A fresh main window for every test function, bound to the recording launcher.
    window_ = std::make_unique<TWMainWindowController>(launcher_);
    window_->mainWindow()->show();
}

void TWFolderListsTest::cleanup() {
    window_.reset();
}

// Loads the named view and returns its controller; any name other than "standard" gives the
// advanced view.
TWSearchViewController* TWFolderListsTest::controller(const QString& which) {
    if (which == QLatin1String("standard")) {
        window_->loadStandardView();
        return window_->standardViewController();
    }
    window_->loadAdvancedView();
    return window_->advancedViewController();
}

void TWFolderListsTest::choosingAgainAddsEachFolderOnce_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("excluded"); // the excluded list, or the start folders
    QTest::newRow("standard, start folders") << QStringLiteral("standard") << false;
    QTest::newRow("standard, excluded") << QStringLiteral("standard") << true;
    QTest::newRow("advanced, start folders") << QStringLiteral("advanced") << false;
    QTest::newRow("advanced, excluded") << QStringLiteral("advanced") << true;
}

// The same folder written another way (a trailing separator, "..", a link to it) is the
// folder already listed.
void TWFolderListsTest::choosingAgainAddsEachFolderOnce() {
    QFETCH(QString, which);
    QFETCH(bool, excluded);
    TWFixtureTree tree;
    // tree.folder returns the created path; editor->folders() is expected to hold paths in exactly
    // this form.
    const std::string one = tree.folder("one");
    const std::string two = tree.folder("two");
    const std::string three = tree.folder("three");
    // link-to-one is a symbolic link to one, so adding it must be treated as adding one again.
    tree.symlink("link-to-one", "one");
    TWSearchViewController* c = controller(which);
    TWFolderListEditor* editor = excluded ? c->excludedFoldersList() : c->startFoldersList();
    QStringList answer{shown(one), shown(two)};
    // The lambda captures answer by reference, so reassigning answer changes what the next click
    // of Add receives.
    editor->setFolderPanel([&](QWidget*) { return std::optional<QStringList>(answer); });

    editor->addButton()->click();
    QCOMPARE(editor->folders(), (std::vector<std::string>{one, two}));
    // Of these five answers only three is new: two with a trailing slash, one reached through
    // three/.. and through the link, and three given twice. The list therefore grows from two
    // folders to three.
    answer = QStringList{shown(two) + QLatin1Char('/'), shown(tree.path("three/../one")),
                         shown(tree.path("link-to-one")), shown(three), shown(three)};
    editor->addButton()->click();
    const std::vector<std::string> expected{one, two, three};
    QCOMPARE(editor->folders(), expected);
    // The rows show each folder once, in the form tree.folder gave, not as it was typed.
    QCOMPARE(rows(editor), (QStringList{shown(one), shown(two), shown(three)}));
    if (excluded) {
        QCOMPARE(TWPreferences::excludedFolders(), expected);
        QCOMPARE(c->startPaths(), std::vector<std::string>()); // the start folders are untouched
    } else {
        QCOMPARE(c->startPaths(), expected);
        // Adding start folders moves the pop-up to index 2; an empty list puts it back at index 0.
        QCOMPARE(control<QComboBox>(c->view(), "startFolderPopUp")->currentIndex(), 2);
    }
}

// The pop-up's choices fill the list; the first folder added replaces them, later ones add.
void TWFolderListsTest::aPopUpChoiceIsReplacedByTheFirstFolderAdded() {
    TWFixtureTree tree;
    const std::string one = tree.folder("one");
    const std::string two = tree.folder("two");
    TWSearchViewController* c = controller(QStringLiteral("standard"));
    auto* popUp = control<QComboBox>(c->view(), "startFolderPopUp");
    // The volume list is injected, so choice 1 of the pop-up fills the list with these two
    // entries, one of them containing a space.
    c->setVolumeList([] { return std::vector<std::string>{"/", "/media/a b"}; });
    c->startFolderAction(1);
    QCOMPARE(rows(c->startFoldersList()),
             (QStringList{QStringLiteral("/"), QStringLiteral("/media/a b")}));

    QStringList answer{shown(one)};
    c->setFolderPanel([&](QWidget*) { return std::optional<QStringList>(answer); });
    // Choice 2 opens the folder panel, and the first folder added replaces the entries that choice
    // 1 put in the list.
    c->startFolderAction(2);
    QCOMPARE(c->startPaths(), std::vector<std::string>{one});
    answer = QStringList{shown(two), shown(one)};
    // A later choice 2 adds to the list: one is already listed, so only two is appended.
    c->startFolderAction(2);
    QCOMPARE(c->startPaths(), (std::vector<std::string>{one, two}));
    QCOMPARE(popUp->currentIndex(), 2);

    // The home folder chosen, then a folder added: the folder alone.
    c->startFolderAction(0);
    QCOMPARE(rows(c->startFoldersList()).size(), 1);
    c->startFoldersList()->setFolderPanel(
        [&](QWidget*) { return std::optional<QStringList>(QStringList{shown(two)}); });
    c->startFoldersList()->addButton()->click();
    QCOMPARE(c->startPaths(), std::vector<std::string>{two});
    QCOMPARE(popUp->currentIndex(), 2);
}

void TWFolderListsTest::removeButtonAndDeleteKeyTakeOutTheSelectedRows() {
    TWFixtureTree tree;
    const std::string one = tree.folder("one");
    const std::string two = tree.folder("two");
    const std::string three = tree.folder("three");
    TWSearchViewController* c = controller(QStringLiteral("advanced"));
    // Waits for the window to be active, so the Delete key press below reaches the focused list.
    QVERIFY(QTest::qWaitForWindowActive(window_->mainWindow()));
    TWFolderListEditor* editor = c->startFoldersList();
    editor->addFolders({one, two, three});
    // Nothing is selected yet, so Remove starts disabled, and it is disabled again after each
    // removal.
    QVERIFY(!editor->removeButton()->isEnabled());

    editor->list()->item(1)->setSelected(true);
    QVERIFY(editor->removeButton()->isEnabled());
    editor->removeButton()->click();
    QCOMPARE(c->startPaths(), (std::vector<std::string>{one, three}));
    QVERIFY(!editor->removeButton()->isEnabled());

    editor->list()->setFocus();
    editor->list()->item(0)->setSelected(true);
    QTest::keyClick(editor->list(), Qt::Key_Delete);
    QCOMPARE(c->startPaths(), std::vector<std::string>{three});
    QCOMPARE(launcher_.launches.size(), 0u); // the key went to the list, not to the view

    // The last one removed: the home folder is searched again, as before any choice.
    editor->list()->item(0)->setSelected(true);
    editor->removeButton()->click();
    QCOMPARE(c->startPaths(), std::vector<std::string>());
    // With the list empty, the pop-up returns to index 0 and the next search starts from the HOME
    // folder.
    QCOMPARE(control<QComboBox>(c->view(), "startFolderPopUp")->currentIndex(), 0);
    c->startNewSearch();
    QCOMPARE(launcher_.launches.size(), 1u);
    QCOMPARE(launcher_.launches.front().startPaths,
             std::vector<std::string>{qgetenv("HOME").toStdString()});

    // Removing from the excluded list is remembered too.
    TWFolderListEditor* excluded = c->excludedFoldersList();
    // A removal from the excluded list is written to TWPreferences at once, with no search needed.
    excluded->addFolders({one, two});
    excluded->list()->item(0)->setSelected(true);
    excluded->removeButton()->click();
    QCOMPARE(TWPreferences::excludedFolders(), std::vector<std::string>{two});
}

void TWFolderListsTest::droppedFoldersAreAddedToTheListTheyFallOn() {
    TWFixtureTree tree;
    const std::string one = tree.folder("one");
    // A folder name with a space and non-ASCII bytes, to check that the dropped URL is converted
    // back to the same path.
    const std::string two = tree.folder("Zwei \xc3\xa4");
    const std::string file = tree.file("file.txt");
    TWSearchViewController* c = controller(QStringLiteral("standard"));
    QWidget* excludedTarget = c->excludedFoldersList()->list()->viewport();

    // The drop holds a folder, a file and a non-local URL. It is taken, but only the folder is
    // added.
    QVERIFY(dropOn(excludedTarget,
                   {urlOf(one), urlOf(file), QUrl(QStringLiteral("https://example.org/x/"))}));
    QCOMPARE(c->excludedFoldersList()->folders(), std::vector<std::string>{one});
    // one is already listed, so only two is appended, after it.
    QVERIFY(dropOn(excludedTarget, {urlOf(two), urlOf(one)}));
    QCOMPARE(c->excludedFoldersList()->folders(), (std::vector<std::string>{one, two}));
    QVERIFY(!dropOn(excludedTarget, {urlOf(file)})); // files alone are refused
    // Drops on the excluded list leave the start folders empty.
    QCOMPARE(c->startPaths(), std::vector<std::string>());

    QVERIFY(dropOn(c->startFoldersList()->list()->viewport(), {urlOf(two)}));
    QCOMPARE(c->startPaths(), std::vector<std::string>{two});

    // Dropped on the window elsewhere, folders are added to the start folders of both views.
    QVERIFY(dropOn(window_->mainWindow(), {urlOf(one), urlOf(two)}));
    // The standard view already held two, so it becomes two, one; the advanced view held none, so
    // it takes both in drop order.
    QCOMPARE(c->startPaths(), (std::vector<std::string>{two, one}));
    QCOMPARE(window_->advancedViewController()->startPaths(), (std::vector<std::string>{one, two}));
}

void TWFolderListsTest::aTypedPathIsAddedWhenItNamesAFolder() {
    TWFixtureTree tree;
    const std::string one = tree.folder("one");
    const std::string file = tree.file("file.txt");
    TWSearchViewController* c = controller(QStringLiteral("advanced"));
    QVERIFY(QTest::qWaitForWindowActive(window_->mainWindow()));
    QLineEdit* field = c->excludedFoldersList()->pathField();
    // Neither a file nor a missing path is added, and the text stays in the field.
    for (const std::string& refused : {file, tree.path("missing")}) {
        field->setText(shown(refused));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), shown(refused)); // left to be corrected
        QCOMPARE(c->excludedFoldersList()->folders(), std::vector<std::string>());
    }
    // The trailing slash does not matter: the folder is listed as the path of one, and the field
    // is then cleared.
    field->setText(shown(tree.path("one/")));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(c->excludedFoldersList()->folders(), std::vector<std::string>{one});
    QVERIFY(field->text().isEmpty());
    QCOMPARE(launcher_.launches.size(), 0u); // Return in the field adds; it starts no search
}

// The excluded folders outlive the window, and every search of either view leaves them out.
void TWFolderListsTest::excludedFoldersAreRememberedAndHandedToTheSearch() {
    TWFixtureTree tree;
    const std::string cache = tree.folder("cache");
    const std::string old = tree.folder("old");
    controller(QStringLiteral("standard"))->excludedFoldersList()->addFolders({cache, old});
    // Destroying the window and syncing QSettings means the next window can only get the list back
    // from the saved settings.
    window_.reset();
    QSettings().sync();

    window_ = std::make_unique<TWMainWindowController>(launcher_);
    // Both views of the new window read the same saved list and pass it to their search
    // parameters.
    for (const QString& which : {QStringLiteral("standard"), QStringLiteral("advanced")}) {
        TWSearchViewController* c = controller(which);
        QCOMPARE(c->excludedFoldersList()->folders(), (std::vector<std::string>{cache, old}));
        const TWSearchParams params = c->searchParams();
        QVERIFY(params.contains(TWParamKey::kExcludedFolders));
        // describeValue turns both values into text so the lists can be compared.
        QCOMPARE(describeValue(params.at(TWParamKey::kExcludedFolders)),
                 describeValue(TWParamValue::List{cache, old}));
    }

    // Emptied, nothing is left out and nothing comes back.
    TWFolderListEditor* excluded = controller(QStringLiteral("advanced"))->excludedFoldersList();
    excluded->list()->selectAll();
    // Once the list is emptied, the search parameters leave out the excluded-folders key instead
    // of carrying an empty list.
    excluded->removeSelected();
    QVERIFY(!controller(QStringLiteral("advanced"))
                 ->searchParams()
                 .contains(TWParamKey::kExcludedFolders));
    window_.reset();
    // A new window after the emptying finds no saved folders.
    window_ = std::make_unique<TWMainWindowController>(launcher_);
    QCOMPARE(controller(QStringLiteral("standard"))->excludedFoldersList()->folders(),
             std::vector<std::string>());
}

void TWFolderListsTest::excludedFoldersHoldAcrossTheSwitch() {
    TWFixtureTree tree;
    const std::string one = tree.folder("one");
    const std::string two = tree.folder("two");
    TWSearchViewController* standard = controller(QStringLiteral("standard"));
    // Both controllers are held across the switches below; the checks then read the standard
    // controller after the advanced view was loaded.
    TWSearchViewController* advanced = controller(QStringLiteral("advanced"));
    advanced->excludedFoldersList()->addFolders({one});
    advanced->startFoldersList()->addFolders({two});
    // Switching back to the standard view brings over the advanced view's excluded folders and
    // start folders.
    controller(QStringLiteral("standard"));
    QCOMPARE(standard->excludedFoldersList()->folders(), std::vector<std::string>{one});
    QCOMPARE(standard->startPaths(), std::vector<std::string>{two});
    QCOMPARE(rows(standard->startFoldersList()), QStringList{shown(two)});

    // Added in the standard view after the switch: added to what came over, not replacing it.
    standard->startFoldersList()->addFolders({one});
    QCOMPARE(standard->startPaths(), (std::vector<std::string>{two, one}));
    controller(QStringLiteral("advanced"));
    // The folder added in the standard view comes back into the advanced view, after the folder
    // already there.
    QCOMPARE(advanced->startPaths(), (std::vector<std::string>{two, one}));
}

// Alt and a letter reach each new button of the standard view (the advanced view has no
// letter left for them: its other controls take all but J and Q).
void TWFolderListsTest::newButtonsOfTheStandardViewHaveMnemonics() {
    TWSearchViewController* c = controller(QStringLiteral("standard"));
    QVERIFY(QTest::qWaitForWindowActive(window_->mainWindow()));
    // Counts how often either list's folder panel opens; the lambdas return no folders, so nothing
    // is added.
    int panels = 0;
    TWFolderListEditor* lists[] = {c->startFoldersList(), c->excludedFoldersList()};
    for (TWFolderListEditor* list : lists)
        list->setFolderPanel([&](QWidget*) {
            ++panels;
            return std::optional<QStringList>();
        });
    // Each Add and Remove button of both lists must carry an '&' mnemonic; a failing check names
    // the button by its object name.
    for (TWFolderListEditor* list : lists)
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(list->addButton()),
                                        static_cast<QAbstractButton*>(list->removeButton())})
            QVERIFY2(button->text().contains(QLatin1Char('&')), qPrintable(button->objectName()));
    // Focus starts on another control, so the panels can open only through Alt plus a letter, not
    // through a focused button.
    control<QWidget>(c->view(), "matchSizesButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    // Alt+A opens one panel and Alt+D the second, so each of the two lists' Add buttons is reached
    // by its letter.
    QTRY_COMPARE(panels, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(panels, 2);
}

// The setup test main macro creates and runs this test class.
TW_SETUP_TEST_MAIN(TWFolderListsTest)
#include "TWFolderListsTest.moc"
