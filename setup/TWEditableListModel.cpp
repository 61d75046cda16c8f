/*
 * Keeps a flat list of strings as a one-column Qt list model that views can edit in place. Every
 * accessor first passes its index through holdsRow, so an index from another model, another column
 * or a row past the end gets an empty answer, no flags or a refused edit. Rows are added one at a
 * time by appendEntry and taken out in runs by removeRows, each wrapped in the begin and end calls
 * that keep attached views in step; setRowsSelectable changes only the flags and announces every
 * row as changed so views read them again.
 */
#include "setup/TWEditableListModel.h"

TWEditableListModel::TWEditableListModel(QObject* parent) : QAbstractListModel(parent) {}

bool TWEditableListModel::holdsRow(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.column() == 0 && index.row() >= 0 &&
           index.row() < entries_.size();
}

int TWEditableListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TWEditableListModel::data(const QModelIndex& index, int role) const {
    if (!holdsRow(index))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return entries_.at(index.row());
}

bool TWEditableListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!holdsRow(index) || role != Qt::EditRole)
        return false;
    entries_[index.row()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TWEditableListModel::flags(const QModelIndex& index) const {
    if (!holdsRow(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
    if (rowsSelectable_)
        flags |= Qt::ItemIsSelectable;
    return flags;
}

bool TWEditableListModel::removeRows(int row, int count, const QModelIndex& parent) {
    // The whole run must exist: on a 4-row list, row 2 with count 3 ends at 5, beyond 4, so
    // nothing is removed rather than only part of it.
    if (parent.isValid() || row < 0 || count < 1 || row + count > entries_.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    entries_.remove(row, count);
    endRemoveRows();
    return true;
}

int TWEditableListModel::appendEntry(const QString& entry) {
    int row = static_cast<int>(entries_.size());
    beginInsertRows(QModelIndex(), row, row);
    entries_.append(entry);
    endInsertRows();
    return row;
}

void TWEditableListModel::setRowsSelectable(bool selectable) {
    if (selectable == rowsSelectable_)
        return;
    rowsSelectable_ = selectable;
    // An empty list sends no signal, since index(0) and index(-1) would both be invalid there.
    if (!entries_.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(entries_.size()) - 1));
}
