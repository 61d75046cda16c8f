#pragma once

#include "model/TWGroupOfGroups.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>

#include <array>
#include <string>
#include <vector>

class TWKindIconProvider;
class TWThumbnailLoader;
class TWTrash;

// The files table over the window's TWGroupOfGroups: row r is the aggregate's flat index r,
// and the columns show the node operations named by allTableColumnIdentifiers(). The name
// column carries the file's icon, or at icon sizes from 32 up an image file's thumbnail once
// the loader has it; a file gone from the disk is drawn red in every column, one in the Trash
// gray; a file in a reference folder in italics, with a lock in the Folder column
// (TWReferenceMark). In a group of similar pictures, the Dimensions and Similarity columns show
// what the group knows of each (TWPictureFacts); elsewhere they are empty. Dates show in the
// locale's short date and time. The folder and path columns' tool tips give the whole folder path,
// the name's the whole path.
//
// What a row shows is read from the file system the first time the row is asked for and
// kept (for the most recently drawn rows only), so a drawn row costs its few system calls
// once, not once per cell and repaint; refreshRows() re-reads the rows a view shows and
// reports those that changed. Icons and kind texts come per MIME type from the provider.
// Main thread only.
class TWFilesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        displayNameColumn,
        modifiedColumn,
        createdColumn,
        sizeStringColumn,
        kindColumn,
        parentPathComponentColumn,
        pathExtensionColumn,
        fileHFSCreatorCodeColumn,
        fileHFSTypeCodeColumn,
        parentPathColumn,
        dimensionsColumn, // pictures: width x height as shown
        similarityColumn, // pictures: how alike to the group's first picture
        columnCount_
    };
    // Raw values behind the texts (a date as QDateTime, a size as qulonglong).
    static constexpr int UnderlyingDataRole = Qt::UserRole + 1;
    // The index of the row's group among the aggregate's groups (int).
    static constexpr int GroupIndexRole = Qt::UserRole + 2;
    // Whether the row is the first of its group (bool).
    static constexpr int FirstOfGroupRole = Qt::UserRole + 3;
    // Icon sizes from this one up show thumbnails of image files.
    static constexpr int kSmallestThumbnail = 32;

    // The column identifiers, in column order; the same list on every call.
    static const std::vector<std::string>& allTableColumnIdentifiers();
    static QColor missingFileColor() { return QColor(Qt::red); }
    static QColor trashedFileColor() { return QColor(Qt::gray); }

    TWFilesTableModel(TWGroupOfGroups& groups, const TWTrash& trash, TWKindIconProvider& kinds,
                      QObject* parent = nullptr);

    // Image files show their thumbnails from this loader (not owned; may be none).
    void setThumbnailLoader(TWThumbnailLoader* loader);

    // To be called around any change of the aggregate's groups.
    void beginRefill() { beginResetModel(); }
    void endRefill();
    // The same groups in another order (TWGroupOfGroups::reorder), their files still sorted as
    // they were: a reset that reads no file.
    void reorderGroups(const std::vector<std::int32_t>& order);
    // Re-reads the rows from first to last and emits dataChanged for those that changed.
    void refreshRows(int first, int last);
    // Forgets every row read so far (after files were moved) and has views redraw.
    void forgetAllRows();
    // Has the views draw the name column again (after the icon size changed).
    void iconSizeChanged();
    // The file was moved to the Trash from `formerPath` (raw bytes): its row's tool tip says
    // where it was while it is in the Trash.
    void noteMovedToTrash(const TWFileSystemPath* node, const std::string& formerPath);
    // Sorts the files of each group by the column (TWFilesSortOrder), now and after every
    // refill; a column of -1 shows each group in its own order. A reset: no row stays
    // selected.
    void sortWithinGroups(int column, Qt::SortOrder order);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    TWFileSystemPath* nodeAtRow(int row) const { return groups_.fsPathAtIndex(row); }
    TWGroupOfGroups& groups() const { return groups_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        bool exists = false;
        bool inTrash = false;
        std::array<QString, columnCount_> texts;
        QString mimeTypeName;
        qint64 modifiedSeconds = 0;
        qint64 createdSeconds = 0;
        bool hasModified = false;
        bool hasCreated = false;
        bool operator==(const Row&) const = default;
    };
    Row readRow(TWFileSystemPath& node) const;
    const Row& rowFor(TWFileSystemPath& node) const;
    QVariant decoration(int row, TWFileSystemPath& node) const;
    const TWPictureFacts* pictureFactsAt(int row) const;
    QString pictureText(int row, int column) const;
    void thumbnailReady(const QByteArray& rawPath);

    TWGroupOfGroups& groups_;
    const TWTrash& trash_;
    TWKindIconProvider& kinds_;
    TWThumbnailLoader* thumbnails_ = nullptr;
    mutable QHash<const TWFileSystemPath*, Row> rows_;
    // The rows waiting for a thumbnail, by path.
    mutable QHash<QByteArray, int> waitingRows_;
    QHash<const TWFileSystemPath*, QString> formerPaths_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    void applySortOrder();
};
