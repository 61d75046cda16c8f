/*
 * Drives the controls the standard and advanced views share. makeFolderLists builds the start and
 * excluded lists, and setCommonOutlets wires the shared check boxes, start button and pop-up; the
 * methods below reach the outlets and lists without checking them, so both must run first. Start
 * paths come from the pop-up, the chooser or the list editor into startFoldersList_, and
 * setStartPaths and startFoldersEdited copy startPaths_ back from that list. chosenFolders_
 * records whether the list is the user's own or a pop-up choice, which decides whether the next
 * addition replaces the list or joins it. startNewSearch turns the check boxes into a parameter
 * dictionary and hands it, with the start paths, to the window's launcher.
 */
#include "setup/TWSearchViewController.h"

#include "engine/TWSearchSettings.h"
#include "engine/TWStartPaths.h"
#include "platform/TWHomeFolder.h"
#include "platform/TWLocalVolumes.h"
#include "platform/TWPathText.h"
#include "setup/TWFolderListEditor.h"
#include "setup/TWFolderPanel.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWPreferences.h"
#include "setup/TWSearchLauncher.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// These are the indexes of the start-folder pop-up's items, which also serve as its action tags.
constexpr int kHomeFolderTag = 0;
constexpr int kLocalVolumesTag = 1;
constexpr int kChooseFoldersTag = 2;

} // namespace

TWSearchViewController::TWSearchViewController(TWMainWindowController* windowController)
    : TWViewController(windowController), folderPanel_(&TWFolderPanel::chooseFolders),
      volumeList_(&TWLocalVolumes::mountedLocalVolumePaths) {}

// qobject_cast picks out check boxes, so a partially checked box counts as off; any other button
// answers by isChecked.
bool TWSearchViewController::isOn(const QAbstractButton* button) {
    if (auto* box = qobject_cast<const QCheckBox*>(button))
        return box->checkState() == Qt::Checked;
    return button->isChecked();
}

void TWSearchViewController::makeFolderLists(QWidget* view, QBoxLayout* layout, int index,
                                             bool withMnemonics) {
    auto* row = new QWidget(view);
    row->setObjectName(QStringLiteral("folderListsRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    startFoldersList_ =
        new TWFolderListEditor(tr("Folders to search:"), QStringLiteral("startFolders"), row);
    excludedFoldersList_ =
        new TWFolderListEditor(tr("Folders to leave out:"), QStringLiteral("excludedFolders"), row);
    // Both lists' buttons get distinct letters, so no two mnemonics in the view collide.
    if (withMnemonics) {
        startFoldersList_->addButton()->setText(tr("&Add…"));
        startFoldersList_->removeButton()->setText(tr("Re&move"));
        excludedFoldersList_->addButton()->setText(tr("A&dd…"));
        excludedFoldersList_->removeButton()->setText(tr("Rem&ove"));
    } else {
        for (TWFolderListEditor* list : {startFoldersList_, excludedFoldersList_}) {
            list->addButton()->setText(tr("Add…"));
            list->removeButton()->setText(tr("Remove"));
        }
    }
    startFoldersList_->addButton()->setToolTip(tr("Add folders to search"));
    startFoldersList_->removeButton()->setToolTip(
        tr("Remove the selected folders from the search"));
    excludedFoldersList_->addButton()->setToolTip(
        tr("Add folders the search never enters, wherever it meets them"));
    excludedFoldersList_->removeButton()->setToolTip(tr("Search the selected folders again"));
    rowLayout->addWidget(startFoldersList_, 1);
    rowLayout->addWidget(excludedFoldersList_, 1);
    layout->insertWidget(index, row);

    // Adding to a pop-up choice starts a list of the user's own.
    startFoldersList_->setBeforeAdding([this] {
        // The hook runs before an addition. The first addition after a pop-up choice switches the
        // pop-up to its choose-folders item and empties the list, so the added folder replaces,
        // for example, all local volumes. Later additions find chosenFolders_ set and leave the
        // list as it is.
        if (chosenFolders_)
            return;
        chosenFolders_ = true;
        outlets_.startFolderPopUp->setCurrentIndex(kChooseFoldersTag);
        startFoldersList_->setFolders({});
    });
    connect(startFoldersList_, &TWFolderListEditor::foldersEdited, this,
            &TWSearchViewController::startFoldersEdited);
    // The excluded folders start from the stored preference and are written back on every edit, so
    // they last between runs; the start folders are not stored.
    excludedFoldersList_->setFolders(TWPreferences::excludedFolders());
    connect(excludedFoldersList_, &TWFolderListEditor::foldersEdited, this,
            [this] { TWPreferences::setExcludedFolders(excludedFoldersList_->folders()); });
}

void TWSearchViewController::startFoldersEdited() {
    startPaths_ = startFoldersList_->folders();
    // When the list is emptied, the pop-up falls back to its home-folder item. startPaths_ stays
    // empty, which showStartPaths and startNewSearch both treat as the home folder.
    if (startPaths_.empty()) {
        chosenFolders_ = false;
        outlets_.startFolderPopUp->setCurrentIndex(kHomeFolderTag);
    } else if (!chosenFolders_) {
        // A folder taken out of a pop-up choice leaves a list of the user's own.
        chosenFolders_ = true;
        outlets_.startFolderPopUp->setCurrentIndex(kChooseFoldersTag);
    }
    showStartPaths();
}

void TWSearchViewController::setCommonOutlets(const CommonOutlets& outlets) {
    outlets_ = outlets;
    // All six shared boxes, criteria and filters alike, report through checkBoxAction so the start
    // button follows them.
    for (QCheckBox* box : {outlets_.filterInvisiblesButton, outlets_.filterPackagesButton,
                           outlets_.matchContentsButton, outlets_.matchDateCreatedButton,
                           outlets_.matchNamesButton, outlets_.matchSizesButton})
        connectCheckBox(box);
    connect(outlets_.startSearchButton, &QPushButton::clicked, this,
            &TWSearchViewController::startNewSearch);
    // Being the default button lets Return start the search from the buttons themselves. The view
    // filter below covers the rest of the view.
    outlets_.startSearchButton->setDefault(true);
    // eventFilter handles the view's key presses, the label's resizes, and the pop-up's keys and
    // wheel.
    view()->installEventFilter(this);
    outlets_.startPathsLabel->installEventFilter(this);
    outlets_.startFolderPopUp->installEventFilter(this);
    connect(outlets_.startFolderPopUp, &QComboBox::activated, this,
            &TWSearchViewController::startFolderAction);
    showStartPaths();
}

bool TWSearchViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == outlets_.startPathsLabel && event->type() == QEvent::Resize)
        elideStartPaths();
    // Its entries act (a folder panel opens): arrows, letters and the wheel on the closed
    // pop-up would run each entry they pass, so arrows open the list instead.
    if (watched == outlets_.startFolderPopUp) {
        // Wheel events are swallowed outright, so scrolling over the closed pop-up never runs an
        // entry.
        if (event->type() == QEvent::Wheel)
            return true;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                outlets_.startFolderPopUp->showPopup();
                return true;
            default:
                // Printable keys without Control, Alt or Meta are swallowed so that typing a
                // letter cannot select an entry. Shortcuts that use those modifiers, and keys that
                // produce no text, pass on.
                if (!key->text().trimmed().isEmpty() &&
                    !(key->modifiers() &
                      (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                    return true;
            }
        }
    }
    // A key the focused control did not take comes up to the view.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out because keypad Enter carries it; any other modifier leaves
        // the key to others. The key is consumed even while the button is disabled, so it goes no
        // further.
        bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (outlets_.startSearchButton->isEnabled())
                outlets_.startSearchButton->click();
            return true;
        }
    }
    return TWViewController::eventFilter(watched, event);
}

void TWSearchViewController::connectCheckBox(QCheckBox* box) {
    connect(box, &QCheckBox::stateChanged, this, [this, box] { checkBoxAction(box); });
}

void TWSearchViewController::startFolderAction(int tag) {
    // The pop-up shows the choice also when it comes from elsewhere (the other view, tests).
    if (tag >= kHomeFolderTag && tag <= kChooseFoldersTag)
        outlets_.startFolderPopUp->setCurrentIndex(tag);
    switch (tag) {
    case kHomeFolderTag:
        setStartPath("~");
        break;
    case kLocalVolumesTag:
        // All local volumes is a pop-up choice, so the list stops counting as the user's own
        // before it is replaced.
        chosenFolders_ = false;
        setStartPaths(volumeList_());
        break;
    case kChooseFoldersTag:
        // A cancelled chooser leaves the list as it was. The chosen folders reach the list as raw
        // bytes through encodeName.
        if (std::optional<QStringList> folders = folderPanel_(view())) {
            std::vector<std::string> paths;
            for (const QString& folder : *folders)
                paths.push_back(QFile::encodeName(folder).toStdString());
            startFoldersList_->addFolders(paths);
        }
        break;
    default:
        outlets_.startFolderPopUp->setCurrentIndex(0);
        setStartPath("~");
        break;
    }
}

void TWSearchViewController::setStartPath(const std::string& path) {
    // The result counts as a pop-up choice, not the user's own list. For example, "~" standardizes
    // to the home folder, and if that is a symbolic link to a folder, the folder it points at is
    // used.
    chosenFolders_ = false;
    std::string standardized = standardizeStartPath(path);
    setStartPaths({resolveAliasAtPath(standardized)});
}

void TWSearchViewController::setStartPaths(const std::vector<std::string>& paths) {
    // As the list shows them: a path given twice is listed once.
    startFoldersList_->setFolders(paths);
    // startPaths_ is read back from the list rather than copied from paths, so it holds the list's
    // standardized form.
    startPaths_ = startFoldersList_->folders();
    showStartPaths();
}

void TWSearchViewController::setChosenFolders(const std::vector<std::string>& paths) {
    startFoldersList_->addFolders(paths);
}

void TWSearchViewController::takeStartFoldersFrom(const TWSearchViewController& other) {
    // The pop-up index and chosenFolders_ are copied directly, since setStartPaths sets neither.
    outlets_.startFolderPopUp->setCurrentIndex(other.outlets_.startFolderPopUp->currentIndex());
    chosenFolders_ = other.chosenFolders_;
    setStartPaths(other.startPaths_);
    excludedFoldersList_->setFolders(other.excludedFoldersList_->folders());
}

std::string TWSearchViewController::resolveAliasAtPath(const std::string& path) {
    return TWPathText::resolvedIfLinkToFolder(path);
}

void TWSearchViewController::showStartPaths() {
    QStringList shown;
    for (const std::string& path : startPaths_)
        shown << QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
    // With no start paths, the label shows the home folder, which is what startNewSearch would
    // search.
    if (shown.isEmpty())
        shown << QFile::decodeName(QByteArray::fromStdString(homeFolder()));
    startPathsText_ = shown.join(QStringLiteral(", "));
    outlets_.startPathsLabel->setToolTip(shown.join(QLatin1Char('\n')));
    elideStartPaths();
}

void TWSearchViewController::elideStartPaths() {
    // At the width the layout gives the label, measured again whenever it changes: the label
    // is told its width only once it is laid out, and again on every resize.
    QLabel* label = outlets_.startPathsLabel;
    // contentsRect leaves out the label's margins, so the elided text fits inside them.
    label->setText(label->fontMetrics().elidedText(startPathsText_, Qt::ElideMiddle,
                                                   label->contentsRect().width()));
}

void TWSearchViewController::startNewSearch() {
    // This is the same rule that enables the button, so neither Return in the view nor a direct
    // call can start a search the button would refuse.
    if (!canStartSearch())
        return;
    // An empty list means the home folder. setStartPath also puts it into the list before the
    // paths are handed on.
    if (startPaths_.empty())
        setStartPath("~");
    TWSearchParams params = searchParams();
    windowController()->searchLauncher().launchSearch(startPaths_, params);
}

TWSearchParams TWSearchViewController::searchParams() {
    TWSearchParams params;
    // Names match only while their box is on. They match exactly when the identical radio is on,
    // and by similarity otherwise.
    if (isOn(outlets_.matchNamesButton))
        params[TWParamKey::kNamesMatch] =
            isOn(outlets_.identicalRadio) ? TWParamKey::kExact : TWParamKey::kSimilar;
    const std::pair<QCheckBox*, const char*> presenceKeys[] = {
        {outlets_.matchSizesButton, TWParamKey::kSizesMatch},
        {outlets_.matchContentsButton, TWParamKey::kContentsMatch},
        {outlets_.matchDateCreatedButton, TWParamKey::kCreatedMatch},
        {outlets_.filterPackagesButton, TWParamKey::kPackageContentsFilter},
        {outlets_.filterInvisiblesButton, TWParamKey::kInvisiblesFilter},
    };
    // These criteria and filters are flags: only the key's presence counts, so each one gets an
    // empty string value.
    for (const auto& [box, key] : presenceKeys)
        if (isOn(box))
            params[key] = "";
    // The excluded-folders key is left out entirely when nothing is excluded.
    if (const auto& excluded = excludedFoldersList_->folders(); !excluded.empty())
        params[TWParamKey::kExcludedFolders] = TWParamValue::List(excluded.begin(), excluded.end());
    return params;
}

bool TWSearchViewController::oneIsOn() const {
    // Only the four match criteria count here, so the two filters alone cannot enable a search.
    return isOn(outlets_.matchNamesButton) || isOn(outlets_.matchSizesButton) ||
           isOn(outlets_.matchContentsButton) || isOn(outlets_.matchDateCreatedButton);
}

bool TWSearchViewController::canStartSearch() const {
    return oneIsOn() && !hasRefusedInput();
}

void TWSearchViewController::checkBoxAction(QAbstractButton* sender) {
    // The radios are enabled only while the names box is on. The start button is updated after a
    // change to any box.
    if (sender == outlets_.matchNamesButton) {
        bool on = isOn(sender);
        outlets_.identicalRadio->setEnabled(on);
        outlets_.similarRadio->setEnabled(on);
    }
    updateStartSearchButton();
}

void TWSearchViewController::updateStartSearchButton() {
    outlets_.startSearchButton->setEnabled(canStartSearch());
}
