/*
 * Edits a list of folders kept as raw byte paths in folders_, with a QListWidget that only mirrors
 * it: each change rebuilds the widget's rows through showFolders, so the rows follow folders_ in
 * order. The chooser, a drop and a typed path all end in addFolders, which standardizes, drops
 * duplicates and emits foldersEdited; the Remove button and the Delete or Backspace key go through
 * removeSelected. Event filters on the list, its viewport and the path field take drops and keys
 * before those widgets handle them.
 */
#include "setup/TWFolderListEditor.h"

#include "engine/TWStartPaths.h"
#include "setup/TWFolderPanel.h"

#include <sys/stat.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The real chooser is the default; setFolderPanel replaces it.
TWFolderListEditor::TWFolderListEditor(const QString& title, const QString& name, QWidget* parent)
    : QWidget(parent), folderPanel_(&TWFolderPanel::chooseFolders) {
    setObjectName(name);
    title_ = new QLabel(title, this);
    title_->setObjectName(name + QLatin1String("Label"));
    list_ = new QListWidget(this);
    list_->setObjectName(name + QLatin1String("List"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAcceptDrops(true);
    list_->viewport()->setAcceptDrops(true);
    // Drag events go to the viewport, so it must accept drops too for the event filter there to
    // see them.
    list_->setDragDropMode(QAbstractItemView::DropOnly);
    // A few rows: the lists sit above the criteria, which matter more.
    const int row = list_->fontMetrics().height() + 2;
    const int frame = 2 * list_->frameWidth() + 4;
    // With a font height of 16 and a frame width of 1, row is 18 and frame 6, so the list stays
    // between 42 and 78 pixels tall: two to four rows.
    list_->setMinimumHeight(2 * row + frame);
    list_->setMaximumHeight(4 * row + frame);
    title_->setBuddy(list_);
    pathField_ = new QLineEdit(this);
    pathField_->setObjectName(name + QLatin1String("PathField"));
    pathField_->setPlaceholderText(tr("Type a folder's path, then Return"));
    addButton_ = new QPushButton(this);
    addButton_->setObjectName(name + QLatin1String("AddButton"));
    removeButton_ = new QPushButton(this);
    removeButton_->setObjectName(name + QLatin1String("RemoveButton"));
    // Nothing is selected yet; updateRemoveButton keeps the button in step from here on.
    removeButton_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pathField_, 1);
    buttons->addWidget(addButton_);
    buttons->addWidget(removeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // The list's own drop handling would insert items; the folders are this widget's.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    connect(addButton_, &QPushButton::clicked, this, &TWFolderListEditor::addAction);
    connect(removeButton_, &QPushButton::clicked, this, &TWFolderListEditor::removeSelected);
    // The filter sees Return before the line edit does, so a typed path can be consumed here.
    pathField_->installEventFilter(this);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            &TWFolderListEditor::updateRemoveButton);
}

// Non-local URLs and anything that is not a directory are skipped; a drag holding only those gives
// an empty vector, which both event filters read as a refusal. Paths are turned into bytes with
// QFile::encodeName, the form folders_ keeps.
std::vector<std::string> TWFolderListEditor::draggedFolders(const QMimeData* mime) {
    std::vector<std::string> folders;
    if (!mime || !mime->hasUrls())
        return folders;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            folders.push_back(QFile::encodeName(path).toStdString());
    }
    return folders;
}

void TWFolderListEditor::setFolders(const std::vector<std::string>& folders) {
    // Keeps the given order and drops only exact duplicates; nothing is standardized,
    // beforeAdding_ does not run and no signal is sent.
    folders_.clear();
    for (const std::string& folder : folders)
        if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
            folders_.push_back(folder);
    showFolders();
}

void TWFolderListEditor::addFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> added;
    for (const std::string& folder : folders) {
        std::string standardized = standardizeStartPath(folder);
        if (!standardized.empty() &&
            std::find(added.begin(), added.end(), standardized) == added.end())
            added.push_back(std::move(standardized));
    }
    if (added.empty())
        return;
    // The hook runs once at least one path survived standardizing, before the comparison with the
    // listed folders, so it can run even when each of those paths is already listed.
    if (beforeAdding_)
        beforeAdding_();
    // Listed ones are compared in their standardized form too: a folder shown as given
    // (a volume, the home folder) is the same folder when chosen again.
    std::vector<std::string> listed;
    for (const std::string& folder : folders_)
        listed.push_back(standardizeStartPath(folder));
    for (std::string& folder : added) {
        if (std::find(listed.begin(), listed.end(), folder) != listed.end())
            continue;
        listed.push_back(folder);
        folders_.push_back(std::move(folder));
    }
    showFolders();
    emit foldersEdited();
}

void TWFolderListEditor::removeSelected() {
    // folders_ is rebuilt from the unselected rows; the size checks skip any widget row beyond
    // folders_. With no selected row nothing changes and nothing is emitted.
    std::vector<std::string> kept;
    bool removed = false;
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->isSelected() && static_cast<std::size_t>(row) < folders_.size())
            removed = true;
        else if (static_cast<std::size_t>(row) < folders_.size())
            kept.push_back(folders_[static_cast<std::size_t>(row)]);
    }
    if (!removed)
        return;
    folders_ = std::move(kept);
    showFolders();
    emit foldersEdited();
}

void TWFolderListEditor::addAction() {
    if (!folderPanel_)
        return;
    // A cancelled chooser gives nullopt and nothing is added.
    if (std::optional<QStringList> chosen = folderPanel_(this)) {
        std::vector<std::string> paths;
        for (const QString& folder : *chosen)
            paths.push_back(QFile::encodeName(folder).toStdString());
        addFolders(paths);
    }
}

void TWFolderListEditor::addTypedPath() {
    const QString typed = pathField_->text().trimmed();
    if (typed.isEmpty())
        return;
    // The typed text is standardized first, then must name an existing directory by stat, which
    // follows symbolic links, so a link to a folder is accepted.
    const std::string path = standardizeStartPath(QFile::encodeName(typed).toStdString());
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        pathField_->selectAll(); // left to be corrected
        return;
    }
    pathField_->clear();
    addFolders({path});
}

bool TWFolderListEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!draggedFolders(drag->mimeData()).empty())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // The event is consumed either way, so the list's own drop handling never inserts
            // items.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> folders = draggedFolders(drop->mimeData());
            if (folders.empty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            addFolders(folders);
            return true;
        }
        default:
            break;
        }
    } else if (watched == pathField_ && event->type() == QEvent::KeyPress) {
        // Return adds what was typed; it starts the search only from an empty field.
        auto* key = static_cast<QKeyEvent*>(event);
        // With an empty field Return is not consumed and goes on to the field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !pathField_->text().trimmed().isEmpty()) {
            addTypedPath();
            return true;
        }
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without a selection the key is not consumed and the list handles it as usual.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            list_->selectionModel()->hasSelection()) {
            removeSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TWFolderListEditor::showFolders() {
    // Clearing drops the selection, so the call at the end disables Remove.
    list_->clear();
    for (const std::string& folder : folders_) {
        const QString shown =
            QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder)));
        auto* item = new QListWidgetItem(shown, list_);
        item->setToolTip(shown);
    }
    updateRemoveButton();
}

void TWFolderListEditor::updateRemoveButton() {
    removeButton_->setEnabled(!list_->selectedItems().isEmpty());
}
