/*
 * Builds the standard search view from its generated form, hands the controls it shares to the
 * base search controller, and adds a size filter to the base search parameters. loadView must run
 * first: it creates ui_ and sizeField_, which searchParams, checkBoxAction and hasRefusedInput
 * then read. The size field's refusal signal updates the start button, and hasRefusedInput reports
 * that same refusal.
 */
#include "setup/TWStandardViewController.h"

#include "engine/TWSearchSettings.h"
#include "setup/TWSizeField.h"
#include "ui_standardView.h"

TWStandardViewController::TWStandardViewController(TWMainWindowController* windowController)
    : TWSearchViewController(windowController) {}

TWStandardViewController::~TWStandardViewController() = default;

void TWStandardViewController::loadView() {
    auto view = std::make_unique<QWidget>();
    ui_ = std::make_unique<Ui::standardView>();
    ui_->setupUi(view.get());
    makeFolderLists(view.get(), ui_->standardLayout, 1, true);
    // setView takes the widget over, so the controls ui_ points at live as long as the view does.
    setView(std::move(view));
    setCommonOutlets({ui_->filterInvisiblesButton, ui_->filterPackagesButton,
                      ui_->matchContentsButton, ui_->matchDateCreatedButton, ui_->matchNamesButton,
                      ui_->matchSizesButton, ui_->startSearchButton, ui_->identicalRadio,
                      ui_->similarRadio, ui_->startFolderPopUp, ui_->startPathsLabel});
    connectCheckBox(ui_->filterSizesButton);
    // The first unit item counts kibibytes.
    sizeField_ = new TWSizeField(ui_->filterSizesSizeField, ui_->filterSizesSizePopUp,
                                 ui_->filterSizesSizeMessage, 1, this);
    // Whenever the size text starts or stops being refused, the start button is updated.
    connect(sizeField_, &TWSizeField::refusalChanged, this,
            &TWStandardViewController::updateStartSearchButton);
}

TWSearchParams TWStandardViewController::searchParams() {
    TWSearchParams params = TWSearchViewController::searchParams();
    // With the size filter off, the parameters are exactly the base ones.
    if (!isOn(ui_->filterSizesButton))
        return params;
    // Index 0 of the type pop-up means less than; any other index means greater than.
    const char* tag = ui_->filterSizesTypePopUp->currentIndex() == 0 ? TWParamKey::kLessThan
                                                                     : TWParamKey::kGreaterThan;
    // The filter value is a list of the tag and the byte count read from the size field.
    params[TWParamKey::kSizeFilter] = TWParamValue::List{tag, sizeField_->reading().bytes};
    return params;
}

void TWStandardViewController::checkBoxAction(QAbstractButton* sender) {
    if (sender == ui_->filterSizesButton) {
        bool on = isOn(sender);
        ui_->filterSizesTypePopUp->setEnabled(on);
        ui_->filterSizesSizePopUp->setEnabled(on);
        ui_->filterSizesSizeField->setEnabled(on);
        // The field refreshes once its controls have been enabled or disabled.
        sizeField_->refresh();
    }
    // Every checkbox, the size one included, still reaches the base handler.
    TWSearchViewController::checkBoxAction(sender);
}

bool TWStandardViewController::hasRefusedInput() const {
    // In this view only the size field can refuse input.
    return sizeField_->isRefused();
}
