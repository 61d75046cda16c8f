/*
 * Tests the standard and advanced search views one control at a time. It checks which controls
 * enable which, the search dictionary each combination of controls yields, and how size fields are
 * read and refused. It also covers the editable lists behind the extension, type and creator
 * filters, the start-folder pop-up and folder panel, Return on the default button, and Alt
 * mnemonics. Most tests drive a view with perform() steps that find controls by object name, then
 * compare describe() of the controller's searchParams() with an expected text. init builds and
 * shows a fresh controller before each test, and cleanup destroys it.
 */
#include "TWSetupTestMain.h"
#include "TWSetupTestSupport.h"
#include "setup/TWAdvancedViewController.h"
#include "setup/TWEditableListModel.h"
#include "setup/TWFolderPanel.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWSizeField.h"
#include "setup/TWStandardViewController.h"
#include "support/TWFixtureTree.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QWheelEvent>

#include <filesystem>
#include <memory>

namespace {

// One step a user takes in a view, written "verb:control" or "verb:control=value":
//   click:box            clicks a check box, radio or button
//   mixed:box            puts a check box into the mixed state
//   text:field=10        replaces a field's text
//   index:popUp=2        selects a pop-up item
//   add:plusButton=.JPG  adds an entry with the plus button and types it, committed with Return
//   type:plusButton=mp3  adds an entry and types it without committing it
//   addUntouched:plusButton  adds an entry and leaves the placeholder
void perform(QWidget* view, const QString& step) {
    // The verb is the text before the first colon and the rest is everything after it. The name is
    // the rest up to the first equals sign and the value is everything after it. So
    // add:extensionPlusButton=.JPG gives add, extensionPlusButton and .JPG, and a step with no
    // equals sign gets an empty value.
    QString verb = step.section(QLatin1Char(':'), 0, 0);
    QString rest = step.section(QLatin1Char(':'), 1);
    QByteArray name = rest.section(QLatin1Char('='), 0, 0).toLatin1();
    QString value = rest.section(QLatin1Char('='), 1);
    if (verb == QLatin1String("click")) {
        control<QAbstractButton>(view, name)->click();
    } else if (verb == QLatin1String("mixed")) {
        QCheckBox* box = control<QCheckBox>(view, name);
        // The box is made tristate before it is set partially checked.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else if (verb == QLatin1String("text")) {
        control<QLineEdit>(view, name)->setText(value);
    } else if (verb == QLatin1String("index")) {
        control<QComboBox>(view, name)->setCurrentIndex(value.toInt());
    } else if (verb == QLatin1String("add") || verb == QLatin1String("type") ||
               verb == QLatin1String("addUntouched")) {
        QPushButton* plus = control<QPushButton>(view, name);
        QByteArray tableName = name;
        // Each list's table is named like its plus button with Table in place of PlusButton:
        // hfsTypePlusButton gives hfsTypeTable.
        tableName.replace("PlusButton", "Table");
        QListView* table = control<QListView>(view, tableName);
        // Plus appends a placeholder row, selects it and opens its editor on the table's current
        // index, as plusAppendsAPlaceholderOpenForEditing checks.
        plus->click();
        if (verb == QLatin1String("addUntouched"))
            return;
        auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->currentIndex()));
        // qFatal ends the whole test program, so a step that finds no editor cannot pass quietly.
        if (!editor)
            qFatal("no editor open after %s", name.constData());
        // The keys go into the open editor and replace the selected placeholder. Only add presses
        // Return to commit, so type leaves the entry for searchParams() to commit.
        QTest::keyClicks(editor, value);
        if (verb == QLatin1String("add"))
            QTest::keyClick(editor, Qt::Key_Return);
    } else {
        qFatal("unknown step %s", qPrintable(step));
    }
}

std::string canonical(const std::string& path) {
    // std::filesystem::canonical resolves every link and throws if the path does not exist, so it
    // is called only on paths that exist.
    return std::filesystem::canonical(path).string();
}

void performAll(QWidget* view, const QStringList& steps) {
    for (const QString& step : steps)
        perform(view, step);
}

} // namespace

// Slots run as Qt tests; view() and controller() pick a view by the texts standard and advanced.
class TWSearchViewsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initialStatesAgreeWithTheEnablingRules_data();
    void initialStatesAgreeWithTheEnablingRules();
    void commonDictionary_data();
    void commonDictionary();
    void standardDictionary_data();
    void standardDictionary();
    void advancedDictionary_data();
    void advancedDictionary();
    void sizeReading_data();
    void sizeReading();
    void refusedSizeIsReportedAtOnceAndBlocksStarting();

    void startButtonFollowsTheCriteriaOnly_data();
    void startButtonFollowsTheCriteriaOnly();
    void namesRadiosFollowTheNamesBox();
    void listControlsFollowTheirFilterBoxes();
    void rowsOfAListWhoseFilterIsOffCannotBeSelected();
    void plusAppendsAPlaceholderOpenForEditing();
    void minusRemovesTheSelectedRowsKeepingTheOthersInOrder();
    void listModelKeepsEntriesAsTyped();

    void searchBeforeChoosingSearchesTheHomeFolder();
    void startFolderPopUpSetsTheStartPaths();
    void startPathsLabelIsElidedAtItsWidth();
    void homeFolderThatIsALinkIsResolved();
    void resolveAliasAtPath();
    void folderPanelChoosesSeveralFolders();
    void arrowsOnTheLookInPopUpRunNoEntry();

    void returnStartsTheSearchWhileTheButtonIsEnabled_data();
    void returnStartsTheSearchWhileTheButtonIsEnabled();
    void everyMnemonicOfTheMainWindowIsClaimedOnce_data();
    void everyMnemonicOfTheMainWindowIsClaimedOnce();

private:
    QWidget* view(const QString& which);
    TWSearchViewController* controller(const QString& which);

    // Records launches instead of running searches; init clears its list.
    TWRecordingLauncher launcher_;
    // Built in init and destroyed in cleanup, so no state passes from one test to the next.
    std::unique_ptr<TWMainWindowController> window_;
};

void TWSearchViewsTest::init() {
    // With no stored default view, every test starts from the same view choice.
    QSettings().remove(QLatin1String(TWMainWindowController::kDefaultViewKey));
    launcher_.launches.clear();
    window_ = std::make_unique<TWMainWindowController>(launcher_);
    // Shown so that exposure, focus, mouse and resize checks act on a real window.
    window_->mainWindow()->show();
}

void TWSearchViewsTest::cleanup() {
    window_.reset();
}

TWSearchViewController* TWSearchViewsTest::controller(const QString& which) {
    // Any text other than standard names the advanced view.
    if (which == QLatin1String("standard"))
        return window_->standardViewController();
    return window_->advancedViewController();
}

QWidget* TWSearchViewsTest::view(const QString& which) {
    // Loads the view into the main window first, so focus, size and mouse checks act on the view
    // being shown.
    if (which == QLatin1String("standard"))
        window_->loadStandardView();
    else
        window_->loadAdvancedView();
    return controller(which)->view();
}

void TWSearchViewsTest::initialStatesAgreeWithTheEnablingRules_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("standard") << QStringLiteral("standard");
    QTest::newRow("advanced") << QStringLiteral("advanced");
}

void TWSearchViewsTest::initialStatesAgreeWithTheEnablingRules() {
    QFETCH(QString, which);
    QWidget* v = view(which);
    TWSearchViewController* c = controller(which);
    // The start button is enabled exactly when the controller's oneIsOn reports a criterion on.
    QCOMPARE(control<QPushButton>(v, "startSearchButton")->isEnabled(), c->oneIsOn());
    QCOMPARE(control<QRadioButton>(v, "identicalRadio")->isEnabled(),
             control<QCheckBox>(v, "matchNamesButton")->isChecked());
    QCOMPARE(control<QRadioButton>(v, "similarRadio")->isEnabled(),
             control<QCheckBox>(v, "matchNamesButton")->isChecked());
    // Exactly one of the two name radios is checked, whether or not they are enabled.
    QVERIFY(control<QRadioButton>(v, "identicalRadio")->isChecked() !=
            control<QRadioButton>(v, "similarRadio")->isChecked());
    // Each pair is a filter box and a control that must be enabled exactly while the box is
    // checked.
    const char* const dependents[][2] = {
        {"filterSizesButton", "filterSizesSizeField"},
        {"filterSizesButton", "filterSizesSizePopUp"},
        {"filterSizesButton", "filterSizesTypePopUp"},
        {"filterSizeLessThanButton", "filterSizeLessThanField"},
        {"filterSizeLessThanButton", "filterSizeLessThanPopUp"},
        {"filterSizeGreaterThanButton", "filterSizeGreaterThanField"},
        {"filterSizeGreaterThanButton", "filterSizeGreaterThanPopUp"},
        {"filterExtensionButton", "extensionMatrix"},
        {"filterExtensionButton", "extensionTable"},
        {"filterExtensionButton", "extensionPlusButton"},
        {"filterHFSTypeButton", "hfsTypeMatrix"},
        {"filterHFSTypeButton", "hfsTypeTable"},
        {"filterHFSTypeButton", "hfsTypePlusButton"},
        {"filterHFSCreatorButton", "hfsCreatorMatrix"},
        {"filterHFSCreatorButton", "hfsCreatorTable"},
        {"filterHFSCreatorButton", "hfsCreatorPlusButton"},
    };
    for (const auto& [box, dependent] : dependents) {
        auto* filter = v->findChild<QCheckBox*>(QLatin1String(box));
        // A box the view lacks is skipped, so each view is held only to the pairs whose box it
        // has.
        if (!filter)
            continue;
        QVERIFY2(control<QWidget>(v, dependent)->isEnabled() == filter->isChecked(), dependent);
    }
    // With no rows selected, each list's minus button starts disabled.
    for (const char* minus :
         {"extensionMinusButton", "hfsTypeMinusButton", "hfsCreatorMinusButton"})
        if (auto* button = v->findChild<QPushButton*>(QLatin1String(minus)))
            QVERIFY2(!button->isEnabled(), minus);
    // Three entries: the home folder, the volumes and the folder panel, at indexes 0, 1 and 2 as
    // startFolderPopUpSetsTheStartPaths uses them.
    QCOMPARE(control<QComboBox>(v, "startFolderPopUp")->count(), 3);
}

void TWSearchViewsTest::commonDictionary_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    struct Row {
        const char* name;
        QStringList steps;
        const char* expected;
    };
    // Each expected text lists its keys alphabetically as key="value" joined by "; ", whatever the
    // click order. A box that is on adds its key with an empty value, and contents matching is on
    // as loaded. Names matching adds TWExact or TWSimilar from the radios, but only while its box
    // is on. A mixed box adds no key, and mixed contents removes the loaded one.
    const Row rows[] = {
        {"as loaded", {}, R"(TWContentsMatch="")"},
        {"names identical",
         {"click:matchNamesButton"},
         R"(TWContentsMatch=""; TWNamesMatch="TWExact")"},
        {"names similar",
         {"click:matchNamesButton", "click:similarRadio"},
         R"(TWContentsMatch=""; TWNamesMatch="TWSimilar")"},
        {"names off whatever the radios show",
         {"click:matchNamesButton", "click:similarRadio", "click:matchNamesButton"},
         R"(TWContentsMatch="")"},
        {"every check box of the base",
         {"click:matchSizesButton", "click:matchDateCreatedButton", "click:filterPackagesButton",
          "click:filterInvisiblesButton"},
         R"(TWContentsMatch=""; TWCreatedMatch=""; TWInvisiblesFilter=""; )"
         R"(TWPackageContentsFilter=""; TWSizesMatch="")"},
        {"nothing on", {"click:matchContentsButton"}, ""},
        {"mixed states add no key",
         {"mixed:matchContentsButton", "mixed:matchNamesButton", "mixed:filterInvisiblesButton"},
         ""},
    };
    // Every row runs in both views, named by view and row.
    for (const char* which : {"standard", "advanced"})
        for (const Row& row : rows)
            QTest::addRow("%s: %s", which, row.name)
                << QString::fromLatin1(which) << row.steps << QString::fromUtf8(row.expected);
}

void TWSearchViewsTest::commonDictionary() {
    QFETCH(QString, which);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    performAll(view(which), steps);
    QCOMPARE(describe(controller(which)->searchParams()), expected);
}

void TWSearchViewsTest::standardDictionary_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("refused");
    // Every size row begins with contents matching and the size filter key; the value pairs the
    // bound with a byte count.
    const QString base = QStringLiteral(R"(TWContentsMatch=""; TWSizeFilter=)");
    // Turns the filter on, then picks the bound (0 TWLessThan, 1 TWGreaterThan), the unit and the
    // text. Unit index i means 1024 to the power i + 1: 10 at index 0 is 10 × 1024 = 10240, and 3
    // at index 1 is 3 × 1048576 = 3145728.
    auto on = [](const char* bound, const char* unit, const char* text) {
        return QStringList{QStringLiteral("click:filterSizesButton"),
                           QStringLiteral("index:filterSizesTypePopUp=") + QLatin1String(bound),
                           QStringLiteral("index:filterSizesSizePopUp=") + QLatin1String(unit),
                           QStringLiteral("text:filterSizesSizeField=") + QString::fromUtf8(text)};
    };
    QTest::newRow("smaller than 10 KiB")
        << on("0", "0", "10") << base + QStringLiteral(R"(("TWLessThan", 10240))") << false;
    QTest::newRow("3 MiB") << on("0", "1", "3")
                           << base + QStringLiteral(R"(("TWLessThan", 3145728))") << false;
    // 2 × 2^30 = 2147483648, one more than the largest signed 32-bit value.
    QTest::newRow("2 GiB does not fit 32 bits")
        << on("0", "2", "2") << base + QStringLiteral(R"(("TWLessThan", 2147483648))") << false;
    QTest::newRow("larger than 5 TiB")
        << on("1", "3", "5") << base + QStringLiteral(R"(("TWGreaterThan", 5497558138880))")
        << false;
    // 8388607 at the TiB index is (2^23 − 1) × 2^40 = 2^63 − 2^40 = 9223370937343148032, the
    // largest whole count under the signed 64-bit limit. 8388608 gives 2^63 and is refused below.
    QTest::newRow("largest whole TiB count")
        << on("1", "3", "8388607")
        << base + QStringLiteral(R"(("TWGreaterThan", 9223370937343148032))") << false;
    QTest::newRow("spaces around the number")
        << on("0", "0", " 7 ") << base + QStringLiteral(R"(("TWLessThan", 7168))") << false;
    // An empty field reads as 0 and is not refused, unlike text that is not a whole number.
    QTest::newRow("empty field counts as 0")
        << on("0", "0", "") << base + QStringLiteral(R"(("TWLessThan", 0))") << false;
    // A refused text still sends the key, with 0 bytes.
    QTest::newRow("non-numeric field")
        << on("0", "0", "abc") << base + QStringLiteral(R"(("TWLessThan", 0))") << true;
    QTest::newRow("number followed by letters")
        << on("0", "1", "12abc") << base + QStringLiteral(R"(("TWLessThan", 0))") << true;
    QTest::newRow("fraction") << on("1", "0", "1.5")
                              << base + QStringLiteral(R"(("TWGreaterThan", 0))") << true;
    QTest::newRow("negative number")
        << on("1", "0", "-5") << base + QStringLiteral(R"(("TWGreaterThan", 0))") << true;
    QTest::newRow("product beyond the signed 64-bit range")
        << on("1", "3", "8388608") << base + QStringLiteral(R"(("TWGreaterThan", 0))") << true;
    // The box stays off, so -5 is neither sent nor refused.
    QTest::newRow("filter off whatever the field holds")
        << QStringList{QStringLiteral("text:filterSizesSizeField=-5"),
                       QStringLiteral("index:filterSizesSizePopUp=2")}
        << QStringLiteral(R"(TWContentsMatch="")") << false;
    QTest::newRow("filter turned off again")
        << (on("1", "2", "4") << QStringLiteral("click:filterSizesButton"))
        << QStringLiteral(R"(TWContentsMatch="")") << false;
}

void TWSearchViewsTest::standardDictionary() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    QWidget* v = view(QStringLiteral("standard"));
    performAll(v, steps);
    QCOMPARE(describe(controller(QStringLiteral("standard"))->searchParams()), expected);
    QCOMPARE(control<QPushButton>(v, "startSearchButton")->isEnabled(), !refused);
    // The message label is empty exactly when the field is not refused, and the start button
    // follows the same rule.
    QCOMPARE(control<QLabel>(v, "filterSizesSizeMessage")->text().isEmpty(), !refused);
}

void TWSearchViewsTest::advancedDictionary_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // One row: its name, the steps run on the advanced view, and the expected dictionary text.
    struct Row {
        const char* name;
        QStringList steps;
        const char* expected;
    };
    // Advanced units start at bytes: pop-up index i means 1024 to the power i, so 2 at index 1 is
    // 2048 and 5 at index 3 is 5 × 2^30 = 5368709120. A field left at index 0 counts bytes, as 100
    // and 1 show. Turning whole folders on brings contents matching back on, and turning contents
    // off drops whole folders.
    const Row rows[] = {
        {"both bounds, the lower first",
         {"click:filterSizeGreaterThanButton", "text:filterSizeGreaterThanField=2",
          "index:filterSizeGreaterThanPopUp=1", "click:filterSizeLessThanButton",
          "text:filterSizeLessThanField=100"},
         R"(TWContentsMatch=""; TWSizeFilter=("TWLessThan", 100, "TWGreaterThan", 2048))"},
        {"upper bound only, 5 GiB",
         {"click:filterSizeGreaterThanButton", "text:filterSizeGreaterThanField=5",
          "index:filterSizeGreaterThanPopUp=3"},
         R"(TWContentsMatch=""; TWSizeFilter=("TWGreaterThan", 5368709120))"},
        {"lower bound in bytes",
         {"click:filterSizeLessThanButton", "text:filterSizeLessThanField=1"},
         R"(TWContentsMatch=""; TWSizeFilter=("TWLessThan", 1))"},
        {"bounds turned off again",
         {"click:filterSizeLessThanButton", "text:filterSizeLessThanField=9",
          "click:filterSizeLessThanButton"},
         R"(TWContentsMatch="")"},
        {"every check box of the view",
         {"click:matchDateModifiedButton", "click:matchExtensionButton",
          "click:matchHFSCreatorButton", "click:matchHFSTypeButton",
          "click:filterSymLinkAndAliasButton", "click:examineResourceForksButton",
          "click:matchWholeFoldersButton"},
         R"(TWContentsMatch=""; TWExamineResourceForks=""; TWExtensionMatch=""; )"
         R"(TWHFSCreatorMatch=""; TWHFSTypeMatch=""; TWModifiedMatch=""; )"
         R"(TWSymLinkAliasFilter=""; TWWholeFoldersMatch="")"},
        {"whole folders turn contents on",
         {"click:matchContentsButton", "click:matchSizesButton", "click:matchWholeFoldersButton"},
         R"(TWContentsMatch=""; TWSizesMatch=""; TWWholeFoldersMatch="")"},
        {"contents turned off take whole folders with them",
         {"click:matchWholeFoldersButton", "click:matchSizesButton", "click:matchContentsButton"},
         R"(TWSizesMatch="")"},
        {"mixed states add no key",
         {"mixed:matchDateModifiedButton", "mixed:examineResourceForksButton",
          "mixed:filterExtensionButton"},
         R"(TWContentsMatch="")"},
        {"extensions left out: a typed entry and an untouched placeholder",
         {"click:filterExtensionButton", "click:extensionExcludeRadio",
          "add:extensionPlusButton=.JPG", "addUntouched:extensionPlusButton"},
         R"(TWContentsMatch=""; TWExtensionFilter=("TWExclude", (".JPG", "????")))"},
        {"extensions let in",
         {"click:filterExtensionButton", "add:extensionPlusButton=jpg",
          "add:extensionPlusButton=Tar.GZ"},
         R"(TWContentsMatch=""; TWExtensionFilter=("TWInclude", ("jpg", "Tar.GZ")))"},
        {"an empty list still sends its key",
         {"click:filterHFSTypeButton"},
         R"(TWContentsMatch=""; TWHFSTypeFilter=("TWInclude", ()))"},
        {"codes stored as typed; the search quotes them",
         {"click:filterHFSTypeButton", "add:hfsTypePlusButton=TEXT", "add:hfsTypePlusButton='PICT",
          "click:filterHFSCreatorButton", "click:hfsCreatorExcludeRadio",
          "add:hfsCreatorPlusButton=8BIM'", "add:hfsCreatorPlusButton= ab "},
         R"(TWContentsMatch=""; TWHFSCreatorFilter=("TWExclude", ("8BIM'", " ab ")); )"
         R"(TWHFSTypeFilter=("TWInclude", ("TEXT", "'PICT")))"},
        {"a list whose filter is off sends nothing",
         {"click:filterExtensionButton", "add:extensionPlusButton=txt",
          "click:filterExtensionButton"},
         R"(TWContentsMatch="")"},
        {"an entry still being typed is committed first",
         {"click:filterExtensionButton", "add:extensionPlusButton=png",
          "type:extensionPlusButton=Mp3"},
         R"(TWContentsMatch=""; TWExtensionFilter=("TWInclude", ("png", "Mp3")))"},
        {"all three lists in their order",
         {"click:filterHFSCreatorButton", "click:filterHFSTypeButton",
          "click:filterExtensionButton", "add:hfsCreatorPlusButton=ttxt"},
         R"(TWContentsMatch=""; TWExtensionFilter=("TWInclude", ()); )"
         R"(TWHFSCreatorFilter=("TWInclude", ("ttxt")); TWHFSTypeFilter=("TWInclude", ()))"},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.steps << QString::fromUtf8(row.expected);
}

void TWSearchViewsTest::advancedDictionary() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    performAll(view(QStringLiteral("advanced")), steps);
    // Reading the dictionary also commits an entry still being typed, as the Mp3 row shows.
    TWSearchParams params = controller(QStringLiteral("advanced"))->searchParams();
    QCOMPARE(describe(params), expected);
    // Reading the dictionary clears the lists' selections.
    for (const char* table : {"extensionTable", "hfsTypeTable", "hfsCreatorTable"})
        QVERIFY(!control<QListView>(window_->advancedViewController()->view(), table)
                     ->selectionModel()
                     ->hasSelection());
}

void TWSearchViewsTest::sizeReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("power");
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<int>("problem");
    // Problem values are stored as int so they fit a data column, and the test casts back to
    // compare.
    const int none = static_cast<int>(TWSizeField::Problem::none);
    const int notWhole = static_cast<int>(TWSizeField::Problem::notAWholeNumber);
    const int tooLarge = static_cast<int>(TWSizeField::Problem::tooLarge);
    // power is the exponent of 1024. Empty text reads as 0 bytes with no problem, and 007 at power
    // 1 is 7 × 1024 = 7168.
    QTest::newRow("empty") << QString() << 3 << 0ull << none;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 1 << 7168ull << none;
    // 2^63 − 1 is the largest count at power 0; 2^63 is too large.
    QTest::newRow("largest count")
        << QStringLiteral("9223372036854775807") << 0 << 9223372036854775807ull << none;
    QTest::newRow("one more") << QStringLiteral("9223372036854775808") << 0 << 0ull << tooLarge;
    QTest::newRow("more digits than 64 bits hold")
        << QStringLiteral("18446744073709551617") << 0 << 0ull << tooLarge;
    // At power 3, 8589934591 = 2^33 − 1 gives (2^33 − 1) × 2^30 = 2^63 − 2^30 =
    // 9223372035781033984. 2^33 itself would reach 2^63 and is refused.
    QTest::newRow("largest with a unit")
        << QStringLiteral("8589934591") << 3 << 9223372035781033984ull << none;
    QTest::newRow("beyond with a unit") << QStringLiteral("8589934592") << 3 << 0ull << tooLarge;
    // A sign, an exponent, a group separator or an inner space makes the text not a whole number,
    // and each refused row expects 0 bytes.
    QTest::newRow("plus sign") << QStringLiteral("+1") << 0 << 0ull << notWhole;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 0 << 0ull << notWhole;
    QTest::newRow("digit group") << QStringLiteral("1,000") << 0 << 0ull << notWhole;
    QTest::newRow("digits of another script")
        << QString::fromUtf8("\xd9\xa3") << 0 << 0ull << notWhole;
    QTest::newRow("inner space") << QStringLiteral("1 0") << 0 << 0ull << notWhole;
}

void TWSearchViewsTest::sizeReading() {
    QFETCH(QString, text);
    QFETCH(int, power);
    QFETCH(qulonglong, bytes);
    QFETCH(int, problem);
    TWSizeField::Reading reading = TWSizeField::read(text, power);
    QCOMPARE(static_cast<qulonglong>(reading.bytes), bytes);
    QCOMPARE(static_cast<int>(reading.problem), problem);
}

void TWSearchViewsTest::refusedSizeIsReportedAtOnceAndBlocksStarting() {
    QWidget* v = view(QStringLiteral("advanced"));
    auto* start = control<QPushButton>(v, "startSearchButton");
    auto* field = control<QLineEdit>(v, "filterSizeGreaterThanField");
    auto* message = control<QLabel>(v, "filterSizeGreaterThanMessage");
    control<QCheckBox>(v, "filterSizeGreaterThanButton")->click();
    field->clear();
    // The message appears while the text is typed, not only when a search starts.
    QTest::keyClicks(field, QStringLiteral("-"));
    QVERIFY(!message->text().isEmpty());
    QVERIFY(!start->isEnabled());
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("3"));
    QVERIFY(message->text().isEmpty());
    QVERIFY(start->isEnabled());

    // A count that fits in bytes but not in the chosen unit.
    field->setText(QStringLiteral("9007199254740992"));
    QVERIFY(start->isEnabled());
    // 9007199254740992 is 2^53 bytes and fits at index 0. Pop-up index 2 makes it 2^53 × 2^20 =
    // 2^73, beyond 2^63 − 1, so it is refused.
    control<QComboBox>(v, "filterSizeGreaterThanPopUp")->setCurrentIndex(2);
    QVERIFY(!message->text().isEmpty());
    QVERIFY(!start->isEnabled());
    // A disabled button does nothing when clicked, so no launch is recorded.
    start->click();
    QCOMPARE(launcher_.launches.size(), 0u);

    // A disabled field refuses nothing; turned on again, it does.
    control<QCheckBox>(v, "filterSizeGreaterThanButton")->click();
    // Unchecking the filter clears the message and frees the button.
    QVERIFY(message->text().isEmpty());
    QVERIFY(start->isEnabled());
    control<QCheckBox>(v, "filterSizeGreaterThanButton")->click();
    QVERIFY(!start->isEnabled());
    // Turning the criteria off and on again does not override the refusal.
    control<QCheckBox>(v, "matchContentsButton")->click();
    control<QCheckBox>(v, "matchContentsButton")->click();
    // The button needs both a criterion on and no refused field.
    QVERIFY(!start->isEnabled());
}

void TWSearchViewsTest::startButtonFollowsTheCriteriaOnly_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("enabled");
    // Contents matching is on as loaded, so every row first turns it off to start with no
    // criterion.
    const QString off = QStringLiteral("click:matchContentsButton");
    auto row = [&](const char* which, const char* name, QStringList steps, bool enabled) {
        QTest::addRow("%s: %s", which, name) << QString::fromLatin1(which) << steps << enabled;
    };
    for (const char* which : {"standard", "advanced"}) {
        row(which, "last criterion turned off", {off}, false);
        row(which, "only the two filters",
            {off, "click:filterInvisiblesButton", "click:filterPackagesButton"}, false);
        row(which, "names alone", {off, "click:matchNamesButton"}, true);
        row(which, "sizes alone", {off, "click:matchSizesButton"}, true);
        row(which, "creation date alone", {off, "click:matchDateCreatedButton"}, true);
        row(which, "a criterion on and off again",
            {off, "click:matchSizesButton", "click:matchSizesButton"}, false);
        row(which, "a criterion in the mixed state", {off, "mixed:matchNamesButton"}, false);
    }
    // Filter boxes and the resource-forks box do not count as criteria, so with only these on the
    // button stays off.
    row("standard", "the size filter alone", {off, "click:filterSizesButton"}, false);
    row("advanced", "resource forks alone", {off, "click:examineResourceForksButton"}, false);
    row("advanced", "every filter but no criterion",
        {off, "click:filterSymLinkAndAliasButton", "click:filterSizeLessThanButton",
         "click:filterSizeGreaterThanButton", "click:filterExtensionButton",
         "click:filterHFSTypeButton", "click:filterHFSCreatorButton"},
        false);
    row("advanced", "modification date alone", {off, "click:matchDateModifiedButton"}, true);
    row("advanced", "extension alone", {off, "click:matchExtensionButton"}, true);
    row("advanced", "type code alone", {off, "click:matchHFSTypeButton"}, true);
    row("advanced", "creator code alone", {off, "click:matchHFSCreatorButton"}, true);
}

void TWSearchViewsTest::startButtonFollowsTheCriteriaOnly() {
    QFETCH(QString, which);
    QFETCH(QStringList, steps);
    QFETCH(bool, enabled);
    QWidget* v = view(which);
    performAll(v, steps);
    QCOMPARE(control<QPushButton>(v, "startSearchButton")->isEnabled(), enabled);
    // Clicking the button does what its state says.
    control<QPushButton>(v, "startSearchButton")->click();
    QCOMPARE(launcher_.launches.size(), enabled ? 1u : 0u);
}

void TWSearchViewsTest::namesRadiosFollowTheNamesBox() {
    for (const QString& which : {QStringLiteral("standard"), QStringLiteral("advanced")}) {
        QWidget* v = view(which);
        auto* names = control<QCheckBox>(v, "matchNamesButton");
        auto* identical = control<QRadioButton>(v, "identicalRadio");
        auto* similar = control<QRadioButton>(v, "similarRadio");
        names->click();
        QVERIFY(identical->isEnabled() && similar->isEnabled());
        // The choice made while the radios are enabled survives the names box going off and on
        // again.
        similar->click();
        names->click();
        QVERIFY(!identical->isEnabled() && !similar->isEnabled());
        QVERIFY(similar->isChecked());
        names->click();
        QVERIFY(identical->isEnabled() && similar->isEnabled());
        QVERIFY(similar->isChecked() && !identical->isChecked());
    }
}

void TWSearchViewsTest::listControlsFollowTheirFilterBoxes() {
    QWidget* v = view(QStringLiteral("advanced"));
    for (const char* prefix : {"extension", "hfsType", "hfsCreator"}) {
        QByteArray p(prefix);
        // The filter boxes do not follow their lists' prefix naming, so their names are picked out
        // here.
        QByteArray filterName = p == "extension" ? QByteArray("filterExtensionButton")
                                : p == "hfsType" ? QByteArray("filterHFSTypeButton")
                                                 : QByteArray("filterHFSCreatorButton");
        auto* filter = control<QCheckBox>(v, filterName);
        auto* matrix = control<QWidget>(v, p + "Matrix");
        auto* table = control<QListView>(v, p + "Table");
        auto* plus = control<QPushButton>(v, p + "PlusButton");
        auto* minus = control<QPushButton>(v, p + "MinusButton");

        filter->click();
        // Checking the filter enables the matrix, table and plus, but minus waits for a selection.
        QVERIFY(matrix->isEnabled() && table->isEnabled() && plus->isEnabled());
        QVERIFY(!minus->isEnabled());
        // Two entries, so that row 0 can be selected and the row count checked after the filter
        // goes off.
        perform(v,
                QStringLiteral("add:") + QLatin1String(p + "PlusButton") + QStringLiteral("=one"));
        perform(v,
                QStringLiteral("add:") + QLatin1String(p + "PlusButton") + QStringLiteral("=two"));
        // Clearing the selection disables minus; selecting row 0 enables it.
        table->selectionModel()->clear();
        QVERIFY(!minus->isEnabled());
        table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::Select);
        QVERIFY(minus->isEnabled());

        // Turning the filter off disables the list's controls and clears its selection, but keeps
        // both entries.
        filter->click();
        QVERIFY(!matrix->isEnabled() && !table->isEnabled() && !plus->isEnabled());
        QVERIFY(!table->selectionModel()->hasSelection());
        QVERIFY(!minus->isEnabled());
        QCOMPARE(table->model()->rowCount(), 2);
    }
}

void TWSearchViewsTest::rowsOfAListWhoseFilterIsOffCannotBeSelected() {
    QWidget* v = view(QStringLiteral("advanced"));
    // Waits for exposure so the row's rectangle is on screen for the mouse click.
    QVERIFY(QTest::qWaitForWindowExposed(window_->mainWindow()));
    auto* filter = control<QCheckBox>(v, "filterHFSTypeButton");
    auto* table = control<QListView>(v, "hfsTypeTable");
    filter->click();
    for (const char* code : {"TEXT", "PICT", "APPL"})
        perform(v, QStringLiteral("add:hfsTypePlusButton=") + QLatin1String(code));
    filter->click();

    // A click on row 1 while the filter is off selects nothing, because the model then drops the
    // selectable flag.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 0)).center());
    QVERIFY(!table->selectionModel()->hasSelection());
    QVERIFY(!(table->model()->flags(table->model()->index(1, 0)) & Qt::ItemIsSelectable));
    QVERIFY(!control<QPushButton>(v, "hfsTypeMinusButton")->isEnabled());

    // With the filter back on, the same click selects row 1 and enables minus.
    filter->click();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 0)).center());
    QVERIFY(table->selectionModel()->isRowSelected(1));
    QVERIFY(control<QPushButton>(v, "hfsTypeMinusButton")->isEnabled());
}

void TWSearchViewsTest::plusAppendsAPlaceholderOpenForEditing() {
    QWidget* v = view(QStringLiteral("advanced"));
    QVERIFY(QTest::qWaitForWindowExposed(window_->mainWindow()));
    auto* table = control<QListView>(v, "hfsTypeTable");
    control<QCheckBox>(v, "filterHFSTypeButton")->click();
    perform(v, QStringLiteral("add:hfsTypePlusButton=TEXT"));
    perform(v, QStringLiteral("add:hfsTypePlusButton=PICT"));
    // Row 0 is selected before plus is clicked, to show that plus moves the selection to the new
    // row.
    table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::Select);

    control<QPushButton>(v, "hfsTypePlusButton")->click();
    QCOMPARE(
        window_->advancedViewController()->entries(TWAdvancedViewController::List::types).entries(),
        (QStringList{QStringLiteral("TEXT"), QStringLiteral("PICT"), QStringLiteral("????")}));
    QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.front().row(), 2);
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(2, 0)));
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), QStringLiteral("????"));
}

void TWSearchViewsTest::minusRemovesTheSelectedRowsKeepingTheOthersInOrder() {
    QWidget* v = view(QStringLiteral("advanced"));
    QVERIFY(QTest::qWaitForWindowExposed(window_->mainWindow()));
    auto* table = control<QListView>(v, "extensionTable");
    auto* minus = control<QPushButton>(v, "extensionMinusButton");
    control<QCheckBox>(v, "filterExtensionButton")->click();
    for (const char* entry : {"a", "b", "c", "d", "e"})
        perform(v, QStringLiteral("add:extensionPlusButton=") + QLatin1String(entry));
    // A click on row 1, then a control-click on row 3, selects b and d together.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 0)).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table->visualRect(table->model()->index(3, 0)).center());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
    QVERIFY(minus->isEnabled());

    // Removing b and d leaves a, c and e in order, with nothing selected and minus disabled again.
    minus->click();
    QCOMPARE(window_->advancedViewController()
                 ->entries(TWAdvancedViewController::List::extensions)
                 .entries(),
             (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}));
    QVERIFY(!table->selectionModel()->hasSelection());
    QVERIFY(!minus->isEnabled());
}

void TWSearchViewsTest::listModelKeepsEntriesAsTyped() {
    TWEditableListModel model;
    // The tester checks the model's signals and indexes after every change and fails the test on a
    // breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.appendEntry(QStringLiteral("????"));
    model.appendEntry(QStringLiteral(" .Tar.GZ "));
    model.appendEntry(QStringLiteral("jpg"));
    QVERIFY(model.setData(model.index(0), QStringLiteral("ÄÖ")));
    // Index 3 is past the three rows, so setData refuses it.
    QVERIFY(!model.setData(model.index(3), QStringLiteral("beyond the end")));
    QCOMPARE(model.data(model.index(1), Qt::EditRole).toString(), QStringLiteral(" .Tar.GZ "));
    // Rows start unselectable; setRowsSelectable(true) allows selection, and rows are editable.
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsSelectable));
    model.setRowsSelectable(true);
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsSelectable);
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsEditable);
    QVERIFY(model.removeRows(1, 1));
    // After row 1 is removed two rows remain, so row 2 is out of range and removeRows fails.
    QVERIFY(!model.removeRows(2, 1));
    // Entries keep their case and spaces as typed: the text set on row 0, and jpg.
    QCOMPARE(model.entries(), (QStringList{QStringLiteral("ÄÖ"), QStringLiteral("jpg")}));
}

void TWSearchViewsTest::searchBeforeChoosingSearchesTheHomeFolder() {
    for (const QString& which : {QStringLiteral("standard"), QStringLiteral("advanced")}) {
        // Cleared for each view so that indexes 0 and 1 refer to this view's launches.
        launcher_.launches.clear();
        QWidget* v = view(which);
        control<QPushButton>(v, "startSearchButton")->click();
        QCOMPARE(launcher_.launches.size(), 1u);
        // With no folder chosen the search starts in HOME, and the dictionary holds only contents
        // matching.
        QCOMPARE(launcher_.launches[0].startPaths,
                 std::vector<std::string>{qgetenv("HOME").toStdString()});
        QCOMPARE(describe(launcher_.launches[0].params), QStringLiteral(R"(TWContentsMatch="")"));
        // The start paths stay for the next search.
        control<QPushButton>(v, "startSearchButton")->click();
        QCOMPARE(launcher_.launches.size(), 2u);
        QCOMPARE(launcher_.launches[1].startPaths, launcher_.launches[0].startPaths);
    }
}

void TWSearchViewsTest::startFolderPopUpSetsTheStartPaths() {
    QWidget* v = view(QStringLiteral("standard"));
    TWSearchViewController* c = controller(QStringLiteral("standard"));
    auto* popUp = control<QComboBox>(v, "startFolderPopUp");
    // setCurrentIndex alone does not emit activated, which a user's choice does, so the helper
    // emits it to run the entry's action.
    auto choose = [&](int index) {
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    };
    const std::string home = qgetenv("HOME").toStdString();

    // Entry 1 takes its paths from the volume list, here two given volumes.
    c->setVolumeList([] { return std::vector<std::string>{"/", "/media/a b"}; });
    choose(1);
    QCOMPARE(c->startPaths(), (std::vector<std::string>{"/", "/media/a b"}));

    std::optional<QStringList> panelAnswer =
        QStringList{QStringLiteral("/srv/Fotos ä"), QStringLiteral("/srv/two")};
    int panelRuns = 0;
    // Entry 2 runs the folder panel each time it is chosen, even when it is already current; the
    // counter checks this.
    c->setFolderPanel([&](QWidget*) {
        ++panelRuns;
        return panelAnswer;
    });
    choose(2);
    QCOMPARE(panelRuns, 1);
    QCOMPARE(c->startPaths(), (std::vector<std::string>{"/srv/Fotos \xc3\xa4", "/srv/two"}));
    QVERIFY(control<QLabel>(v, "startPathsLabel")->toolTip().contains(QStringLiteral("Fotos ä")));
    // The panel now answers cancelled, and the earlier folders stay.
    panelAnswer.reset();
    choose(2);
    QCOMPARE(panelRuns, 2);
    QCOMPARE(c->startPaths(), (std::vector<std::string>{"/srv/Fotos \xc3\xa4", "/srv/two"}));

    // Entry 0 sets the home folder from HOME.
    choose(0);
    QCOMPARE(c->startPaths(), std::vector<std::string>{home});

    choose(1);
    // An action index beyond the three entries falls back to home and resets the pop-up to 0.
    c->startFolderAction(7);
    QCOMPARE(popUp->currentIndex(), 0);
    QCOMPARE(c->startPaths(), std::vector<std::string>{home});
}

// The label shows the start paths whole while there is room, and shortened in the middle
// to its own width otherwise, measured again as the window is resized.
void TWSearchViewsTest::startPathsLabelIsElidedAtItsWidth() {
    QWidget* v = view(QStringLiteral("standard"));
    auto* label = control<QLabel>(v, "startPathsLabel");
    controller(QStringLiteral("standard"))
        ->setStartPaths({"/tmp/a-folder-with-a-rather-long-name/and-below-it-another-one/1",
                         "/tmp/a-folder-with-a-rather-long-name/and-below-it-another-one/2",
                         "/tmp/a-folder-with-a-rather-long-name/and-below-it-another-one/3/home"});
    // The tool tip lists the paths one per line; joined with commas, it is the text the label
    // shows when whole.
    const QString whole = label->toolTip().replace(QLatin1Char('\n'), QStringLiteral(", "));
    const int wholeWidth = label->fontMetrics().horizontalAdvance(whole);
    QMainWindow* window = window_->mainWindow();

    // 600 pixels beyond the whole text's width leaves room for it.
    window->resize(wholeWidth + 600, window->height());
    QTRY_COMPARE(label->text(), whole);
    // At the window's minimum width the label is narrower than the text. The text is shortened
    // with an ellipsis in the middle, keeps the end of the last path, and fits the label's content
    // width.
    window->resize(window->minimumSizeHint().width(), window->height());
    QTRY_VERIFY(label->width() < wholeWidth);
    QTRY_VERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->text().endsWith(QStringLiteral("3/home")));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    // Room again, the whole text again.
    window->resize(wholeWidth + 600, window->height());
    QTRY_COMPARE(label->text(), whole);
}

void TWSearchViewsTest::homeFolderThatIsALinkIsResolved() {
    TWFixtureTree tree;
    tree.folder("real home");
    tree.symlink("home link", "real home");
    // HOME is saved and restored before any comparison, so a failing check cannot leave it
    // pointing into the temporary tree.
    QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(tree.path("home link")));
    TWSearchViewController* c = controller(QStringLiteral("advanced"));
    c->startFolderAction(0);
    std::vector<std::string> paths = c->startPaths();
    qputenv("HOME", savedHome);
    // The expected path is the real folder's fully resolved path, with any link in the tree's own
    // location resolved too.
    QCOMPARE(paths, std::vector<std::string>{canonical(tree.path("real home"))});
}

void TWSearchViewsTest::resolveAliasAtPath() {
    TWFixtureTree tree;
    tree.folder("folder");
    tree.file("file.txt", "x");
    tree.symlink("folder link", "folder");
    tree.symlink("chain", "folder link");
    tree.symlink("file link", "file.txt");
    tree.symlink("broken", "missing");
    struct Case {
        const char* given;
        const char* target; // nothing: the path comes back unchanged
    };
    // Only links that end at a folder are followed, chains included. Plain folders, links to
    // files, broken links, missing paths and files come back as given.
    const Case cases[] = {
        {"folder link", "folder"}, {"chain", "folder"}, {"folder", nullptr},
        {"file link", nullptr},    {"broken", nullptr}, {"missing", nullptr},
        {"file.txt", nullptr},
    };
    for (const Case& c : cases) {
        std::string expected = c.target ? canonical(tree.path(c.target)) : tree.path(c.given);
        QVERIFY2(TWSearchViewController::resolveAliasAtPath(tree.path(c.given)) == expected,
                 c.given);
    }
}

void TWSearchViewsTest::folderPanelChoosesSeveralFolders() {
    TWFixtureTree tree;
    tree.folder("one");
    tree.folder("two");
    tree.file("file.txt");
    QFileDialog dialog;
    // configure asks for folders only, and the list's selection mode lets several be chosen at
    // once.
    TWFolderPanel::configure(dialog);
    QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
    QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(tree.root())));
    dialog.show();
    auto* list = control<QListView>(&dialog, "listView");
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The folder model fills in the background; only the two folders are listed.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
    // Both folder rows are selected, as a user would with extended selection.
    for (int row = 0; row < 2; ++row)
        list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto* buttons = control<QDialogButtonBox>(&dialog, "buttonBox");
    QAbstractButton* choose = nullptr;
    // The accept button is found by its role, and its text must read Choose.
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            choose = button;
    QVERIFY(choose);
    QCOMPARE(choose->text(), QStringLiteral("Choose"));
    choose->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList chosen = dialog.selectedFiles();
    // Sorted so the comparison does not depend on the order in which selectedFiles returns the
    // folders.
    chosen.sort();
    QCOMPARE(chosen, (QStringList{QFile::decodeName(QByteArray::fromStdString(tree.path("one"))),
                                  QFile::decodeName(QByteArray::fromStdString(tree.path("two")))}));
}

void TWSearchViewsTest::returnStartsTheSearchWhileTheButtonIsEnabled_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QByteArray>("focus"); // the control that has the focus
    QTest::addColumn<int>("key");
    // Keys are stored as int and cast back to Qt::Key when pressed.
    QTest::newRow("standard, a check box")
        << QStringLiteral("standard") << QByteArray("matchSizesButton") << int(Qt::Key_Return);
    QTest::newRow("standard, the size field, keypad Enter")
        << QStringLiteral("standard") << QByteArray("filterSizesSizeField") << int(Qt::Key_Enter);
    QTest::newRow("advanced, the folder pop-up")
        << QStringLiteral("advanced") << QByteArray("startFolderPopUp") << int(Qt::Key_Return);
    QTest::newRow("advanced, a list")
        << QStringLiteral("advanced") << QByteArray("extensionTable") << int(Qt::Key_Return);
}

void TWSearchViewsTest::returnStartsTheSearchWhileTheButtonIsEnabled() {
    QFETCH(QString, which);
    QFETCH(QByteArray, focus);
    QFETCH(int, key);
    QWidget* v = view(which);
    // The window must be active for focus and key presses to reach the controls.
    QVERIFY(QTest::qWaitForWindowActive(window_->mainWindow()));
    auto* start = control<QPushButton>(v, "startSearchButton");
    // As the default button, start is pressed by Return or Enter from any control in the view.
    QVERIFY(start->isDefault());
    QWidget* focused = control<QWidget>(v, focus.constData());
    // Enabled directly so that a control whose filter box is off can still take the focus.
    focused->setEnabled(true);
    focused->setFocus();
    QVERIFY(start->isEnabled()); // contents are compared at first
    QTest::keyClick(focused, Qt::Key(key));
    QCOMPARE(launcher_.launches.size(), 1u);

    // With no criterion the button is disabled, and Return starts nothing.
    for (const char* box :
         {"matchContentsButton", "matchNamesButton", "matchSizesButton", "matchDateCreatedButton"})
        control<QCheckBox>(v, box)->setChecked(false);
    QVERIFY(!start->isEnabled());
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key(key));
    QCOMPARE(launcher_.launches.size(), 1u);
}

// Alt with a letter reaches one control: the File menu and the start button once both
// claimed Alt+F, the View menu and the invisible-files box Alt+V.
void TWSearchViewsTest::everyMnemonicOfTheMainWindowIsClaimedOnce_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("standard") << QStringLiteral("standard");
    QTest::newRow("advanced") << QStringLiteral("advanced");
}

void TWSearchViewsTest::everyMnemonicOfTheMainWindowIsClaimedOnce() {
    QFETCH(QString, which);
    QWidget* v = view(which);
    // mnemonicClashes lists each Alt letter claimed twice across the menu bar and the view, and
    // none may be listed.
    QCOMPARE(mnemonicClashes(window_->mainWindow(), v), QStringList());
    // A folder list's button that took the File menu's letter would be told.
    auto* add = control<QAbstractButton>(v, "excludedFoldersAddButton");
    const QString text = add->text();
    // Giving the add button &Folder… makes it claim F along with &File, and the clash must be
    // reported in exactly this form.
    add->setText(QStringLiteral("&Folder…"));
    QCOMPARE(mnemonicClashes(window_->mainWindow(), v),
             QStringList{QStringLiteral("Alt+f: &File, excludedFoldersAddButton")});
    add->setText(text);

    // Alt+F opens the File menu and starts no search; Alt+U starts one.
    QVERIFY(QTest::qWaitForWindowActive(window_->mainWindow()));
    control<QWidget>(v, "matchSizesButton")->setFocus();
    // Alt+F from the focused box opens the File menu as a popup, which is closed before the next
    // key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
    QCOMPARE(launcher_.launches.size(), 0u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(launcher_.launches.size(), 1u); // a mnemonic clicks with a short animation
}

// Passing an entry of the closed pop-up with the keyboard or the wheel would run it (the
// folder panel would open on the way to another entry): the arrows open the list instead.
void TWSearchViewsTest::arrowsOnTheLookInPopUpRunNoEntry() {
    QWidget* v = view(QStringLiteral("advanced"));
    // Counts the folder-panel runs; the panel answers cancelled.
    int panels = 0;
    controller(QStringLiteral("advanced"))->setFolderPanel([&](QWidget*) {
        ++panels;
        return std::optional<QStringList>();
    });
    auto* popUp = control<QComboBox>(v, "startFolderPopUp");
    QVERIFY(QTest::qWaitForWindowActive(window_->mainWindow()));
    popUp->setFocus();
    const int before = popUp->currentIndex();
    // Before each key any list the previous key opened is closed, so every key reaches the closed
    // pop-up.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_C}) {
        if (QWidget* list = QApplication::activePopupWidget())
            list->close();
        QTest::keyClick(popUp, key);
    }
    // One wheel notch down, an angle delta of 120, over the pop-up.
    QWheelEvent wheel(QPointF(5, 5), popUp->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(popUp, &wheel);
    QCOMPARE(panels, 0);
    QCOMPARE(popUp->currentIndex(), before);
    // No entry ran, so the start paths are still empty.
    QCOMPARE(controller(QStringLiteral("advanced"))->startPaths(), std::vector<std::string>());
    // Closes a list the wheel may have opened, so it does not outlive the test.
    if (QWidget* list = QApplication::activePopupWidget())
        list->close();
}

TW_SETUP_TEST_MAIN(TWSearchViewsTest)
#include "TWSearchViewsTest.moc"
