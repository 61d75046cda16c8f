/*
 * Builds the advanced search view and turns its controls into a search dictionary. loadView
 * creates the form, the reference-folders row, two size fields and three list filters, and wires
 * each list's table selection and plus and minus buttons to this controller; the button handlers
 * find their list by comparing the sender with the buttons in lists_. checkBoxAction keeps
 * dependent controls in step before handing on to the base class. searchParams starts from the
 * base dictionary, commits any text still being typed into a list and adds the advanced keys.
 */
#include "setup/TWAdvancedViewController.h"

#include "engine/TWSearchSettings.h"
#include "setup/TWEditableListModel.h"
#include "setup/TWReferenceFoldersRow.h"
#include "setup/TWSizeField.h"
#include "ui_advancedView.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

// The placeholder text plusAction appends as a new entry.
const char* const kNewEntry = "????";

// Copies every entry as a std::string, in the model's order.
TWParamValue::List entryTexts(const TWEditableListModel& model) {
    TWParamValue::List texts;
    for (const QString& entry : model.entries())
        texts.emplace_back(entry.toStdString());
    return texts;
}

} // namespace

TWAdvancedViewController::TWAdvancedViewController(TWMainWindowController* windowController)
    : TWSearchViewController(windowController) {}

TWAdvancedViewController::~TWAdvancedViewController() = default;

void TWAdvancedViewController::loadView() {
    auto view = std::make_unique<QWidget>();
    ui_ = std::make_unique<Ui::advancedView>();
    ui_->setupUi(view.get());
    // The reference folders go under the start folders, before the view's size is taken.
    referenceFoldersRow_ = new TWReferenceFoldersRow(view.get());
    ui_->advancedLayout->insertWidget(1, referenceFoldersRow_);
    makeFolderLists(view.get(), ui_->advancedLayout, 1, false);
    setView(std::move(view));
    setCommonOutlets({ui_->filterInvisiblesButton, ui_->filterPackagesButton,
                      ui_->matchContentsButton, ui_->matchDateCreatedButton, ui_->matchNamesButton,
                      ui_->matchSizesButton, ui_->startSearchButton, ui_->identicalRadio,
                      ui_->similarRadio, ui_->startFolderPopUp, ui_->startPathsLabel});
    for (QCheckBox* box :
         {ui_->matchDateModifiedButton, ui_->matchExtensionButton, ui_->matchHFSCreatorButton,
          ui_->matchHFSTypeButton, ui_->examineResourceForksButton,
          ui_->filterSymLinkAndAliasButton, ui_->filterSizeGreaterThanButton,
          ui_->filterSizeLessThanButton, ui_->filterHFSCreatorButton, ui_->filterHFSTypeButton,
          ui_->filterExtensionButton, ui_->matchWholeFoldersButton, ui_->matchPicturesButton})
        connectCheckBox(box);

    // The first unit item counts bytes.
    lessThanField_ = new TWSizeField(ui_->filterSizeLessThanField, ui_->filterSizeLessThanPopUp,
                                     ui_->filterSizeLessThanMessage, 0, this);
    greaterThanField_ =
        new TWSizeField(ui_->filterSizeGreaterThanField, ui_->filterSizeGreaterThanPopUp,
                        ui_->filterSizeGreaterThanMessage, 0, this);
    // The start button is re-evaluated whenever either size field starts or stops refusing its
    // input.
    for (TWSizeField* field : {lessThanField_, greaterThanField_})
        connect(field, &TWSizeField::refusalChanged, this,
                &TWAdvancedViewController::updateStartSearchButton);

    // Kept in the order of enum List, since entries() indexes lists_ by that enum's value; each
    // model is parented to this controller.
    lists_ = {{
        {ui_->filterExtensionButton, ui_->extensionMatrix, ui_->extensionExcludeRadio,
         ui_->extensionTable, ui_->extensionMinusButton, ui_->extensionPlusButton,
         new TWEditableListModel(this), TWParamKey::kExtensionFilter},
        {ui_->filterHFSTypeButton, ui_->hfsTypeMatrix, ui_->hfsTypeExcludeRadio, ui_->hfsTypeTable,
         ui_->hfsTypeMinusButton, ui_->hfsTypePlusButton, new TWEditableListModel(this),
         TWParamKey::kHFSTypeFilter},
        {ui_->filterHFSCreatorButton, ui_->hfsCreatorMatrix, ui_->hfsCreatorExcludeRadio,
         ui_->hfsCreatorTable, ui_->hfsCreatorMinusButton, ui_->hfsCreatorPlusButton,
         new TWEditableListModel(this), TWParamKey::kHFSCreatorFilter},
    }};
    for (const ListFilter& list : lists_) {
        list.table->setModel(list.entries);
        // A table starts disabled; checkBoxAction enables it when its filter box is turned on.
        list.table->setEnabled(false);
        connect(list.table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, &list] { tableViewSelectionDidChange(list); });
        connect(list.plusButton, &QAbstractButton::clicked, this,
                [this, button = list.plusButton] { plusAction(button); });
        connect(list.minusButton, &QAbstractButton::clicked, this,
                [this, button = list.minusButton] { minusAction(button); });
    }
}

TWEditableListModel& TWAdvancedViewController::entries(List list) const {
    return *lists_[static_cast<std::size_t>(list)].entries;
}

void TWAdvancedViewController::plusAction(QAbstractButton* sender) {
    for (const ListFilter& list : lists_) {
        if (list.plusButton != sender)
            continue;
        // appendEntry returns the new row; making it current before edit() opens the editor on
        // that row.
        int row = list.entries->appendEntry(QString::fromLatin1(kNewEntry));
        QModelIndex index = list.entries->index(row);
        list.table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list.table->edit(index);
        return;
    }
}

void TWAdvancedViewController::minusAction(QAbstractButton* sender) {
    for (const ListFilter& list : lists_) {
        if (list.minusButton != sender)
            continue;
        // An open editor is committed and closed before rows are removed, so its text lands in its
        // own row first.
        commitOpenEditor(list);
        QItemSelectionModel* selection = list.table->selectionModel();
        // From the end, so that the rows still to be looked at keep their numbers.
        for (int row = list.entries->rowCount() - 1; row >= 0; --row) {
            if (selection->isRowSelected(row)) {
                selection->select(list.entries->index(row), QItemSelectionModel::Deselect);
                list.entries->removeRows(row, 1);
            }
        }
        // With no selection left, the minus button is turned off through
        // tableViewSelectionDidChange.
        selection->clear();
        return;
    }
}

void TWAdvancedViewController::checkBoxAction(QAbstractButton* sender) {
    bool on = isOn(sender);
    for (const ListFilter& list : lists_) {
        if (list.filterButton != sender)
            continue;
        // Turning a list off commits its open editor first, so typed text is kept.
        if (!on)
            commitOpenEditor(list);
        list.entries->setRowsSelectable(on);
        // Only the plus button follows the box directly; the minus button follows the selection,
        // which is cleared below when the box goes off.
        list.matrix->setEnabled(on);
        list.table->setEnabled(on);
        list.plusButton->setEnabled(on);
        if (!on)
            list.table->selectionModel()->clear();
    }
    // Whole folders are found by their contents: the one needs the other.
    if (sender == ui_->matchWholeFoldersButton && on)
        ui_->matchContentsButton->setChecked(true);
    else if (sender == ui_->matchContentsButton && !on)
        ui_->matchWholeFoldersButton->setChecked(false);
    // Whole folders are folders of identical files, never of similar pictures.
    if (sender == ui_->matchPicturesButton) {
        // The similarity level is only editable while pictures are matched.
        ui_->pictureSimilarityPopUp->setEnabled(on);
        if (on)
            ui_->matchWholeFoldersButton->setChecked(false);
    } else if (sender == ui_->matchWholeFoldersButton && on) {
        ui_->matchPicturesButton->setChecked(false);
    }
    if (sender == ui_->filterSizeGreaterThanButton) {
        ui_->filterSizeGreaterThanField->setEnabled(on);
        ui_->filterSizeGreaterThanPopUp->setEnabled(on);
        greaterThanField_->refresh();
    } else if (sender == ui_->filterSizeLessThanButton) {
        ui_->filterSizeLessThanField->setEnabled(on);
        ui_->filterSizeLessThanPopUp->setEnabled(on);
        lessThanField_->refresh();
    }
    // The base class runs last, after the dependent controls here have been set.
    TWSearchViewController::checkBoxAction(sender);
}

void TWAdvancedViewController::tableViewSelectionDidChange(const ListFilter& list) {
    // Minus works only with a selection in a list whose filter is on.
    list.minusButton->setEnabled(list.table->selectionModel()->hasSelection() &&
                                 isOn(list.filterButton));
}

void TWAdvancedViewController::commitOpenEditor(const ListFilter& list) {
    QAbstractItemDelegate* delegate = list.table->itemDelegate();
    // Every row is checked, since indexWidget is non-null for whichever row holds an open editor.
    for (int row = 0; row < list.entries->rowCount(); ++row) {
        if (QWidget* editor = list.table->indexWidget(list.entries->index(row))) {
            // commitData writes the editor's text to the model before closeEditor removes the
            // editor.
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

bool TWAdvancedViewController::oneIsOn() const {
    // At least one criterion is on, counting the base view's and the ones only this view has.
    return TWSearchViewController::oneIsOn() || isOn(ui_->matchDateModifiedButton) ||
           isOn(ui_->matchExtensionButton) || isOn(ui_->matchHFSCreatorButton) ||
           isOn(ui_->matchHFSTypeButton) || isOn(ui_->matchPicturesButton);
}

bool TWAdvancedViewController::hasRefusedInput() const {
    // Either size field refusing its input counts as refused input.
    return lessThanField_->isRefused() || greaterThanField_->isRefused();
}

TWSearchParams TWAdvancedViewController::searchParams() {
    TWSearchParams params = TWSearchViewController::searchParams();
    const std::pair<QCheckBox*, const char*> presenceKeys[] = {
        {ui_->matchDateModifiedButton, TWParamKey::kModifiedMatch},
        {ui_->matchExtensionButton, TWParamKey::kExtensionMatch},
        {ui_->matchHFSCreatorButton, TWParamKey::kHFSCreatorMatch},
        {ui_->matchHFSTypeButton, TWParamKey::kHFSTypeMatch},
        {ui_->filterSymLinkAndAliasButton, TWParamKey::kSymLinkAliasFilter},
        {ui_->examineResourceForksButton, TWParamKey::kExamineResourceForks},
        {ui_->matchWholeFoldersButton, TWParamKey::kWholeFoldersMatch},
    };
    // Only the key's presence matters, so each checked box adds its key with an empty value and an
    // unchecked box leaves it out.
    for (const auto& [box, key] : presenceKeys)
        if (isOn(box))
            params[key] = "";
    if (isOn(ui_->matchPicturesButton)) {
        static const char* const kLevels[] = {TWParamKey::kStrict, TWParamKey::kNormal,
                                              TWParamKey::kLoose};
        // An index outside 0 to 2 is clamped: -1 becomes kStrict and 5 becomes kLoose.
        const int level = std::clamp(ui_->pictureSimilarityPopUp->currentIndex(), 0, 2);
        params[TWParamKey::kPicturesMatch] = kLevels[level];
    }

    // For example, both bounds give [kLessThan, bytes, kGreaterThan, bytes], only the lower one
    // gives [kGreaterThan, bytes], and neither leaves the key out.
    TWParamValue::List sizeFilter;
    if (isOn(ui_->filterSizeLessThanButton)) {
        sizeFilter.emplace_back(TWParamKey::kLessThan);
        sizeFilter.emplace_back(lessThanField_->reading().bytes);
    }
    if (isOn(ui_->filterSizeGreaterThanButton)) {
        sizeFilter.emplace_back(TWParamKey::kGreaterThan);
        sizeFilter.emplace_back(greaterThanField_->reading().bytes);
    }
    if (!sizeFilter.empty())
        params[TWParamKey::kSizeFilter] = sizeFilter;

    // Every list is committed and its selection cleared, even one whose filter is off, before any
    // list is read.
    for (const ListFilter& list : lists_) {
        // A text still being typed counts as typed.
        commitOpenEditor(list);
        list.table->selectionModel()->clear();
    }
    for (const ListFilter& list : lists_) {
        if (!isOn(list.filterButton))
            continue;
        // excludeRadio is the matrix's row 1: on means the entries are left out, off means only
        // they are let in.
        const char* mode = isOn(list.excludeRadio) ? TWParamKey::kExclude : TWParamKey::kInclude;
        // The value is [mode, [entry, ...]].
        params[list.key] = TWParamValue::List{mode, entryTexts(*list.entries)};
    }
    // The key is left out when there are no reference folders.
    if (const auto& references = referenceFoldersRow_->folders(); !references.empty())
        params[TWParamKey::kReferenceFolders] =
            TWParamValue::List(references.begin(), references.end());
    return params;
}
