/*
 * Keeps a one-row table model for the path view. Each column holds one component of a path with
 * its display text and icon; with no components, the model shows a single message column instead.
 * Each of the three setters resets the model and rebuilds components_ whole, so views refetch
 * everything and never see a half-built row. Components keep their raw bytes, and partialPath
 * joins them from the first up to a column; that joined path gives each column's icon when the
 * path is set, and its tooltip and reveal path later. For a Trash item, inTrash_ makes every
 * column resolve to the home trash's files folder instead of a joined path.
 */
#include "results/TWPathViewModel.h"

#include "platform/TWDisplayText.h"
#include "platform/TWPathText.h"
#include "platform/TWTrash.h"
#include "results/TWImageTextDelegate.h"
#include "results/TWKindIconProvider.h"

namespace {

// Shared by the column texts and the tooltips, so both render raw bytes the same way.
QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

// A leading slash adds "/" before whatever TWPathText::componentsOf yields; a path without one
// gets no root entry, so its first column is its first name.
std::vector<std::string> pathComponents(const std::string& path) {
    std::vector<std::string> components;
    if (path.starts_with('/'))
        components.emplace_back("/"); // the root is shown as a component of its own
    for (std::string_view part : TWPathText::componentsOf(path))
        components.emplace_back(part);
    return components;
}

} // namespace

TWPathViewModel::TWPathViewModel(TWKindIconProvider& kinds, const TWTrash& trash, QObject* parent)
    : QAbstractTableModel(parent), kinds_(kinds), trash_(trash) {}

// An empty path leaves components_ empty, which showsMessage() reads as the message state with an
// empty message, so the view shows one blank column.
void TWPathViewModel::setPathViewToShowPath(const std::string& rawAbsolutePath) {
    beginResetModel();
    message_.clear();
    inTrash_ = false;
    components_.clear();
    for (std::string& bytes : pathComponents(rawAbsolutePath))
        components_.push_back({std::move(bytes), QString(), QIcon()});
    // Filled in a second pass because partialPath reads components_ up to column i, so every
    // component's bytes must already be stored; for three components, column 2's icon is looked up
    // for the join of all three.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i].text = display(components_[i].bytes);
        components_[i].icon = kinds_.iconForPath(partialPath(static_cast<int>(i)));
    }
    endResetModel();
}

// The first component's bytes are the word "Trash", not a real folder, which is why inTrash_ is
// set and pathToPathViewComponent never joins the components of a Trash item; the name's icon
// comes from iconForName since it has no full path here.
void TWPathViewModel::setPathViewToShowTrashItem(const std::string& rawName, bool isDirectory) {
    beginResetModel();
    message_.clear();
    inTrash_ = true;
    components_.clear();
    components_.push_back({"Trash", tr("Trash"), TWKindIconProvider::trashFullIcon()});
    components_.push_back({rawName, display(rawName), kinds_.iconForName(rawName, isDirectory)});
    endResetModel();
}

// Clearing components_ is what puts the model in the message state; an empty message blanks the
// view while still keeping one column.
void TWPathViewModel::setPathViewToShowMessage(const QString& message) {
    beginResetModel();
    components_.clear();
    inTrash_ = false;
    message_ = message;
    endResetModel();
}

// In column order; empty while a message is shown.
QStringList TWPathViewModel::componentTexts() const {
    QStringList texts;
    for (const Component& component : components_)
        texts << component.text;
    return texts;
}

// No bounds check here: column must be below componentCount(). The path starts empty and each
// component up to column is joined onto it in turn, so column 0 of an absolute path is the join of
// "" and "/".
std::string TWPathViewModel::partialPath(int column) const {
    std::string path;
    for (int i = 0; i <= column; ++i) // the root component is "/" itself
        path = TWPathText::join(path, components_[static_cast<std::size_t>(i)].bytes);
    return path;
}

// The range check also covers the message state, where componentCount() is 0 and every column
// gives an empty path; for a Trash item both columns give the same folder.
std::string TWPathViewModel::pathToPathViewComponent(int column) const {
    if (column < 0 || column >= componentCount())
        return std::string();
    if (inTrash_)
        return trash_.homeTrashFilesFolder();
    return partialPath(column);
}

// Exactly one row at the top level, in the message state too; items have no children.
int TWPathViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

// The message needs one column to be drawn in, although componentCount() is 0 then.
int TWPathViewModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return showsMessage() ? 1 : componentCount();
}

// Selectable only when more than one component is shown, so a lone component and the message
// (componentCount() 0) cannot be selected.
Qt::ItemFlags TWPathViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (componentCount() > 1)
        flags |= Qt::ItemIsSelectable;
    return flags;
}

// checkIndex rejects indexes of other models and child indexes, so the column used below is within
// columnCount().
QVariant TWPathViewModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    int column = index.column();
    if (showsMessage()) {
        switch (role) {
        case Qt::DisplayRole:
            return message_;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        // Reported as a leaf so the delegate draws no branch mark after the message.
        case TWImageTextDelegate::IsLeafRole:
            return true;
        default:
            return QVariant();
        }
    }
    // Safe to index: outside the message state columnCount() equals componentCount(), and
    // checkIndex has bounded the column by it.
    const Component& component = components_[static_cast<std::size_t>(column)];
    switch (role) {
    case Qt::DisplayRole:
        return component.text;
    case Qt::DecorationRole:
        return component.icon;
    case Qt::ToolTipRole:
        // The tooltip is the full path the column stands for, computed on each request rather than
        // stored.
        return display(pathToPathViewComponent(column));
    case Qt::TextAlignmentRole:
        // A single component is centred horizontally; several are left-aligned so the row reads
        // from the root.
        return QVariant::fromValue(Qt::Alignment(
            (componentCount() == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    case TWImageTextDelegate::IsLeafRole:
        // Only the last column is a leaf, so every column before it gets a branch mark.
        return column == componentCount() - 1;
    default:
        return QVariant();
    }
}

// The section is checked against columnCount(), so in the message state only section 0 passes, and
// it still gets no header text.
QVariant TWPathViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QVariant();
    return showsMessage() ? QVariant() : components_[static_cast<std::size_t>(section)].text;
}
