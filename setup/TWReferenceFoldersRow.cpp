/*
 * Keeps the reference folders as standardized raw-byte paths, shows them in one elided label, and
 * lets the user add folders through a replaceable chooser or clear them all. Each change, whether
 * from setFolders, addFolders, the Add… button or Clear, redraws the label and emits
 * foldersChanged. The label is redrawn again on every resize, because its elision depends on the
 * width the layout gives it.
 */
#include "setup/TWReferenceFoldersRow.h"

#include "engine/TWStartPaths.h"
#include "setup/TWFolderPanel.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TWReferenceFoldersRow::TWReferenceFoldersRow(QWidget* parent)
    : QWidget(parent), folderPanel_(&TWReferenceFoldersRow::chooseReferenceFolders) {
    setObjectName(QStringLiteral("referenceFoldersRow"));
    auto* title = new QLabel(tr("Reference folders:"), this);
    title->setToolTip(tr("Files in these folders are searched and shown like any other, but "
                         "they are always kept: never selected by a command and never moved "
                         "to the Trash."));
    foldersLabel_ = new QLabel(this);
    foldersLabel_->setObjectName(QStringLiteral("referenceFoldersLabel"));
    foldersLabel_->setTextFormat(Qt::PlainText);
    // The label is ignored horizontally so a long list never widens the row; the text is elided to
    // fit instead.
    foldersLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addButton_ = new QPushButton(tr("Add…"), this);
    addButton_->setObjectName(QStringLiteral("addReferenceFoldersButton"));
    // Add… shares the title's explanation, so hovering over either says what a reference folder
    // is.
    addButton_->setToolTip(title->toolTip());
    clearButton_ = new QPushButton(tr("Clear"), this);
    clearButton_->setObjectName(QStringLiteral("clearReferenceFoldersButton"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(foldersLabel_, 1);
    layout->addWidget(addButton_);
    layout->addWidget(clearButton_);

    connect(addButton_, &QPushButton::clicked, this, &TWReferenceFoldersRow::addAction);
    connect(clearButton_, &QPushButton::clicked, this, &TWReferenceFoldersRow::clearAction);
    showFolders();
}

std::optional<QStringList> TWReferenceFoldersRow::chooseReferenceFolders(QWidget* parent) {
    QFileDialog dialog(parent, tr("Choose Reference Folders"));
    // The dialog is set up the way the folder panel sets up its own dialogs. A cancelled dialog
    // gives nullopt, which addAction treats as nothing to add.
    TWFolderPanel::configure(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

void TWReferenceFoldersRow::setFolders(const std::vector<std::string>& folders) {
    folders_.clear();
    addFolders(folders);
    showFolders();
    emit foldersChanged();
}

void TWReferenceFoldersRow::addFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // Each path is standardized before the duplicate check, so two spellings that standardize
        // alike are listed once. A path that standardizes to empty is dropped. Folders keep the
        // order in which they were first added.
        std::string standardized = standardizeStartPath(folder);
        if (!standardized.empty() &&
            std::find(folders_.begin(), folders_.end(), standardized) == folders_.end())
            folders_.push_back(std::move(standardized));
    }
    showFolders();
    emit foldersChanged();
}

void TWReferenceFoldersRow::addAction() {
    if (!folderPanel_)
        return;
    if (std::optional<QStringList> chosen = folderPanel_(this)) {
        std::vector<std::string> paths;
        for (const QString& folder : *chosen)
            paths.push_back(QFile::encodeName(folder).toStdString());
        addFolders(paths);
    }
}

void TWReferenceFoldersRow::clearAction() {
    folders_.clear();
    showFolders();
    emit foldersChanged();
}

void TWReferenceFoldersRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showFolders();
}

void TWReferenceFoldersRow::showFolders() {
    QStringList shown;
    for (const std::string& folder : folders_)
        shown << QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder)));
    const QString text = shown.isEmpty() ? tr("none") : shown.join(QStringLiteral(", "));
    // The tooltip lists every folder in full, one per line, even when the label's text is elided.
    foldersLabel_->setToolTip(shown.join(QLatin1Char('\n')));
    // Before the row is laid out, the label's width can be near zero, so at least 50 pixels are
    // used for elision. The resize event redraws the label once the real width is known.
    const int width = std::max(foldersLabel_->width(), 50);
    foldersLabel_->setText(foldersLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, width));
    // Clear is enabled only while there is something to clear.
    clearButton_->setEnabled(!folders_.empty());
}
