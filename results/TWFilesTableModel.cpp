/*
 * Presents the files of a TWGroupOfGroups as a flat table, one row per file, where a row's cells
 * are read from its node on first use and cached by node in rows_, emptied whenever it reaches
 * kMostRowsKept. Sorting only reorders members inside each group, through TWFilesSortOrder and
 * setMemberOrder, and refill, group reorder and sort each reset the model. Thumbnails for the name
 * column come from a TWThumbnailLoader: a row still waiting is remembered by raw path in
 * waitingRows_ and repainted when thumbnailReady names that path. The dimensions and similarity
 * columns come from the group's picture facts rather than the cached row.
 */
#include "results/TWFilesTableModel.h"

#include "platform/TWDisplayText.h"
#include "platform/TWPathText.h"
#include "platform/TWTrash.h"
#include "results/TWFilesSortOrder.h"
#include "results/TWKindIconProvider.h"
#include "results/TWReferenceMark.h"
#include "results/TWThumbnailLoader.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>

namespace {

// Rows read and kept at most; scrolling through a million rows must not keep them all.
constexpr qsizetype kMostRowsKept = 8192;

QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

// The locale's short date and time: "11/12/2026 14:05", "11.12.26 14:05".
QString dateText(qint64 seconds) {
    // Only whole seconds reach the text, in the default locale at the time of the call.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

} // namespace

// Twelve identifiers, built once on first call and shared by every caller.
const std::vector<std::string>& TWFilesTableModel::allTableColumnIdentifiers() {
    static const std::vector<std::string> identifiers = {
        "displayName",
        "modified",
        "created",
        "sizeString",
        "kind",
        "parentPathComponent",
        "pathExtension",
        "fileHFSCreatorCode",
        "fileHFSTypeCode",
        "parentPath",
        "dimensions",
        "similarity",
    };
    return identifiers;
}

TWFilesTableModel::TWFilesTableModel(TWGroupOfGroups& groups, const TWTrash& trash,
                                     TWKindIconProvider& kinds, QObject* parent)
    : QAbstractTableModel(parent), groups_(groups), trash_(trash), kinds_(kinds) {}

// Only one loader is connected at a time: the old one's connections to this model are cut first so
// its thumbnailReady no longer reaches here; with null there is no loader and decoration shows
// kind icons only.
void TWFilesTableModel::setThumbnailLoader(TWThumbnailLoader* loader) {
    if (thumbnails_)
        disconnect(thumbnails_, nullptr, this, nullptr);
    thumbnails_ = loader;
    if (loader)
        connect(loader, &TWThumbnailLoader::thumbnailReady, this,
                &TWFilesTableModel::thumbnailReady);
}

// Closes the reset a refill began: cached rows and waiting thumbnails are dropped, and the chosen
// sort column is applied again to the new groups before views see them.
void TWFilesTableModel::endRefill() {
    rows_.clear();
    waitingRows_.clear();
    applySortOrder();
    endResetModel();
}

void TWFilesTableModel::reorderGroups(const std::vector<std::int32_t>& order) {
    // Rows change places, so views are reset around the reorder.
    beginResetModel();
    groups_.reorder(order);
    waitingRows_.clear(); // rows move; the rows read, kept by node, stay good
    endResetModel();
}

void TWFilesTableModel::noteMovedToTrash(const TWFileSystemPath* node,
                                         const std::string& formerPath) {
    // Kept by node as display text; the tooltip shows it only while the row still reads as in the
    // Trash.
    formerPaths_.insert(node, display(formerPath));
}

void TWFilesTableModel::sortWithinGroups(int column, Qt::SortOrder order) {
    beginResetModel();
    // A column outside 0..columnCount_-1, such as -1, clears the sort: applySortOrder then passes
    // an empty member order.
    sortColumn_ = column >= 0 && column < columnCount_ ? column : -1;
    sortOrder_ = order;
    waitingRows_.clear(); // rows move; thumbnails still to come are asked for again
    applySortOrder();
    endResetModel();
}

void TWFilesTableModel::applySortOrder() {
    // With no sort column the member order is empty; otherwise TWFilesSortOrder ranks each group's
    // members by the column in sortOrder_.
    groups_.setMemberOrder(sortColumn_ < 0
                               ? std::vector<std::uint32_t>()
                               : TWFilesSortOrder::of(groups_, sortColumn_, sortOrder_, kinds_));
}

// Reads everything a row shows from the node once, so drawing and refreshRows work with plain
// values; dates keep whole seconds only, and a missing date leaves its flag false and its text
// unset.
TWFilesTableModel::Row TWFilesTableModel::readRow(TWFileSystemPath& node) const {
    Row row;
    row.exists = node.exists();
    row.inTrash = node.isInTrash(trash_);
    row.texts[displayNameColumn] = QString::fromStdString(node.displayName());
    if (auto modified = node.modified()) {
        row.hasModified = true;
        row.modifiedSeconds = modified->seconds;
        row.texts[modifiedColumn] = dateText(modified->seconds);
    }
    if (auto created = node.created()) {
        row.hasCreated = true;
        row.createdSeconds = created->seconds;
        row.texts[createdColumn] = dateText(created->seconds);
    }
    row.texts[sizeStringColumn] = QString::fromStdString(node.sizeString());
    // The MIME type stays in the row so decoration can test it for thumbnails and pick an icon
    // without asking again.
    row.mimeTypeName = kinds_.mimeTypeNameFor(node.lastPathComponent(), node.isDirectory());
    row.texts[kindColumn] = kinds_.kindForMimeType(row.mimeTypeName);
    std::string folder = node.parentPath();
    // A file in the Trash shows Trash as its folder name, while the Path column still shows its
    // real folder.
    row.texts[parentPathComponentColumn] =
        row.inTrash ? tr("Trash") : display(TWPathText::lastName(folder));
    row.texts[pathExtensionColumn] = display(node.pathExtension());
    row.texts[fileHFSCreatorCodeColumn] = display(node.fileHFSCreatorCode());
    row.texts[fileHFSTypeCodeColumn] = display(node.fileHFSTypeCode());
    row.texts[parentPathColumn] = display(folder);
    return row;
}

// Returns the cached row of the node, reading it on a miss; a miss on a full cache clears it
// first, so a reference from an earlier call must not be used after another call.
const TWFilesTableModel::Row& TWFilesTableModel::rowFor(TWFileSystemPath& node) const {
    auto found = rows_.find(&node);
    if (found == rows_.end()) {
        if (rows_.size() >= kMostRowsKept)
            rows_.clear(); // the rows on screen are read again as they are drawn
        found = rows_.insert(&node, readRow(node));
    }
    return *found;
}

// Re-reads only rows already cached within first..last, clamped to the table, and emits one
// dataChanged per run of consecutive changed rows: with rows 3 and 4 changed, 5 unchanged and 6
// changed, it reports 3 to 4, then 6 to 6.
void TWFilesTableModel::refreshRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    int changedFrom = -1;
    // Closes the open run at upTo; it does nothing when no run is open.
    auto report = [&](int upTo) {
        if (changedFrom >= 0)
            emit dataChanged(index(changedFrom, 0), index(upTo, columnCount_ - 1));
        changedFrom = -1;
    };
    for (int r = first; r <= last; ++r) {
        TWFileSystemPath* node = nodeAtRow(r);
        auto found = rows_.find(node);
        if (found == rows_.end()) {
            report(r - 1); // never drawn: read when it is
            continue;
        }
        Row fresh = readRow(*node);
        if (fresh == *found) {
            report(r - 1);
            continue;
        }
        *found = std::move(fresh);
        if (changedFrom < 0)
            changedFrom = r;
    }
    // Closes a run that reaches the last row; with first past last nothing was opened and nothing
    // is emitted.
    report(last);
}

// Drops every cached row and tells views every cell changed so they read the nodes again; waiting
// thumbnails are kept.
void TWFilesTableModel::forgetAllRows() {
    rows_.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1));
}

// Thumbnails still due were asked for at the old edge, so their waits are dropped; only the name
// column's decoration is announced, and views ask again at the new size.
void TWFilesTableModel::iconSizeChanged() {
    waitingRows_.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, displayNameColumn), index(rowCount() - 1, displayNameColumn),
                         {Qt::DecorationRole});
}

int TWFilesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : groups_.fileCount();
}

int TWFilesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

Qt::ItemFlags TWFilesTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// A thumbnail is tried only with a loader, an edge of at least kSmallestThumbnail, an existing
// file with a modified date and a MIME type the loader handles; the modified seconds go to the
// loader with the path.
QVariant TWFilesTableModel::decoration(int row, TWFileSystemPath& node) const {
    const Row& shown = rowFor(node);
    auto edge = static_cast<int>(groups_.iconSize().width);
    if (thumbnails_ && edge >= kSmallestThumbnail && shown.exists && shown.hasModified &&
        TWThumbnailLoader::handlesMimeType(shown.mimeTypeName)) {
        QPixmap thumbnail =
            thumbnails_->thumbnail(node.absolutePath(), shown.modifiedSeconds, edge);
        if (!thumbnail.isNull())
            return QIcon(thumbnail);
        // Not ready yet: the row is noted under the raw path and the kind icon shows until
        // thumbnailReady.
        waitingRows_.insert(QByteArray::fromStdString(node.absolutePath()), row);
    }
    return kinds_.iconForMimeType(shown.mimeTypeName);
}

// Maps the flat row to group and member; null when the row maps to no position or the group gives
// no facts for that member.
const TWPictureFacts* TWFilesTableModel::pictureFactsAt(int row) const {
    auto position = groups_.positionOfFlatIndex(row);
    if (!position)
        return nullptr;
    const TWDuplicateGroup* group = groups_.groupAtIndex(position->groupIndex);
    return group ? group->pictureFactsAt(position->memberIndex) : nullptr;
}

// Member 0 reads first; a later member whose nonzero identicalSet equals the first member's reads
// identical; any other shows its similarity and a percent sign, so 87 gives 87 %.
QString TWFilesTableModel::pictureText(int row, int column) const {
    const TWPictureFacts* facts = pictureFactsAt(row);
    if (!facts)
        return QString();
    if (column == dimensionsColumn)
        return tr("%1 × %2").arg(facts->width).arg(facts->height);
    // A member that holds the same bytes as the first picture is no similar picture but a copy.
    auto position = groups_.positionOfFlatIndex(row);
    // Both position and group are set here, since pictureFactsAt found facts for this same row.
    const TWDuplicateGroup* group = groups_.groupAtIndex(position->groupIndex);
    const TWPictureFacts* first = group->pictureFactsAt(0);
    if (position->memberIndex > 0 && facts->identicalSet != 0 && first &&
        first->identicalSet == facts->identicalSet)
        return tr("identical");
    if (position->memberIndex == 0)
        return tr("first");
    return tr("%1 %").arg(facts->similarity);
}

// Only a path some row waits for is acted on, and the wait is dropped either way; the row is
// repainted only when its node still has that path.
void TWFilesTableModel::thumbnailReady(const QByteArray& rawPath) {
    auto found = waitingRows_.find(rawPath);
    if (found == waitingRows_.end())
        return;
    int row = *found;
    waitingRows_.erase(found);
    TWFileSystemPath* node = nodeAtRow(row);
    if (node && node->absolutePath() == rawPath.toStdString())
        emit dataChanged(index(row, displayNameColumn), index(row, displayNameColumn),
                         {Qt::DecorationRole});
}

QVariant TWFilesTableModel::data(const QModelIndex& index, int role) const {
    // Every cell goes through the node at its row; an index that is invalid or has a parent
    // answers nothing.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    TWFileSystemPath* node = nodeAtRow(index.row());
    if (!node)
        return QVariant();
    int column = index.column();
    // The picture columns answer display, underlying data and alignment here and return before the
    // common switch, so texts[] is never read for them in those roles.
    if (column == dimensionsColumn || column == similarityColumn) {
        if (role == Qt::DisplayRole)
            return pictureText(index.row(), column);
        if (role == UnderlyingDataRole) {
            const TWPictureFacts* facts = pictureFactsAt(index.row());
            if (!facts)
                return QVariant();
            // Dimensions answer the picture's pixel count, similarity its number as an int.
            return column == dimensionsColumn ? QVariant::fromValue<qulonglong>(facts->pixels())
                                              : QVariant(static_cast<int>(facts->similarity));
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    switch (role) {
    case Qt::DisplayRole:
        return rowFor(*node).texts[static_cast<std::size_t>(column)];
    case Qt::ToolTipRole:
        // A trashed file with a remembered former path shows that path in every column; otherwise
        // reference files add the reference mark's tooltip on a second line.
        if (auto former = formerPaths_.constFind(node);
            former != formerPaths_.cend() && rowFor(*node).inTrash)
            return tr("In the Trash; it was at %1").arg(*former);
        switch (column) {
        case displayNameColumn:
            return node->isReference() ? display(node->absolutePath()) + QLatin1Char('\n') +
                                             TWReferenceMark::toolTip()
                                       : display(node->absolutePath());
        case parentPathComponentColumn:
        case parentPathColumn:
            return node->isReference() ? rowFor(*node).texts[parentPathColumn] + QLatin1Char('\n') +
                                             TWReferenceMark::toolTip()
                                       : rowFor(*node).texts[parentPathColumn];
        default:
            return node->isReference() ? QVariant(TWReferenceMark::toolTip()) : QVariant();
        }
    case Qt::DecorationRole:
        // The reference mark shows in the Folder column; only the name column gets a file icon or
        // thumbnail.
        if (column == parentPathComponentColumn && node->isReference())
            return TWReferenceMark::icon();
        if (column != displayNameColumn)
            return QVariant();
        return decoration(index.row(), *node);
    case Qt::FontRole: {
        // Reference files are drawn in italic; others take the view's font.
        if (!node->isReference())
            return QVariant();
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    case Qt::ForegroundRole: {
        const Row& row = rowFor(*node);
        // A missing file's colour wins over the Trash colour.
        if (!row.exists)
            return missingFileColor();
        if (row.inTrash)
            return trashedFileColor();
        return QVariant();
    }
    case GroupIndexRole: {
        auto position = groups_.positionOfFlatIndex(index.row());
        // The group number drives the delegate's band.
        return position ? QVariant(position->groupIndex) : QVariant();
    }
    case FirstOfGroupRole: {
        auto position = groups_.positionOfFlatIndex(index.row());
        // True only on the first row of its group, where the delegate rules a line.
        return position && index.row() == groups_.firstFlatIndexOfGroup(position->groupIndex);
    }
    // Values in their own types rather than display text: dates as QDateTime from whole seconds,
    // size as the byte count, other columns their text.
    case UnderlyingDataRole: {
        const Row& row = rowFor(*node);
        switch (column) {
        case modifiedColumn:
            return row.hasModified ? QVariant(QDateTime::fromSecsSinceEpoch(row.modifiedSeconds))
                                   : QVariant();
        case createdColumn:
            return row.hasCreated ? QVariant(QDateTime::fromSecsSinceEpoch(row.createdSeconds))
                                  : QVariant();
        case sizeStringColumn:
            return QVariant::fromValue<qulonglong>(node->fileSize());
        default:
            return row.texts[static_cast<std::size_t>(column)];
        }
    }
    default:
        return QVariant();
    }
}

QVariant TWFilesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Headers are given only for the horizontal display role.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case displayNameColumn:
        return tr("Name");
    case modifiedColumn:
        return tr("Date Modified");
    case createdColumn:
        return tr("Date Created");
    case sizeStringColumn:
        return tr("Size");
    case kindColumn:
        return tr("Kind");
    case parentPathComponentColumn:
        return tr("Folder");
    case pathExtensionColumn:
        return tr("Extension");
    case fileHFSCreatorCodeColumn:
        return tr("Creator");
    case fileHFSTypeCodeColumn:
        return tr("Type");
    case parentPathColumn:
        return tr("Path");
    case dimensionsColumn:
        return tr("Dimensions");
    case similarityColumn:
        return tr("Similarity");
    default:
        return QVariant();
    }
}
