#pragma once

#include "model/TWDuplicateGroup.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

// The groups table: one row per published group, each reading "N like 'NAME' (SIZE)", in
// the search's order (largest total first) or sorted by the number of files or the name of
// the first file; only the groups that pass the filter (a text that the name or the path
// of one of their files holds, ignoring case) show. Shows no rows while a search runs.
class TWGroupsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The group's combined size in bytes, for anything that orders rows.
    static constexpr int UnderlyingDataRole = Qt::UserRole + 1;
    // Largest total first (the search's order), most files first, or by name A to Z; equal
    // ones keep the search's order.
    enum class Order { size, count, name };

    explicit TWGroupsTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Each a reset. A filter text that holds the one before it (typing on) tests only the
    // groups shown.
    void setGroups(std::vector<TWDuplicateGroupRef> groups);
    void setOrder(Order order);
    Order order() const { return order_; }
    void setFilterText(const QString& text);
    QString filterText() const { return filter_; }
    // Takes the groups out of the table for good (Remove from Results).
    void removeGroups(const std::vector<const TWDuplicateGroup*>& groups);
    // Every group held, shown or filtered out, in the search's order.
    const std::vector<TWDuplicateGroupRef>& allGroups() const { return groups_; }
    // Nothing for a row outside the groups.
    const TWDuplicateGroupRef* groupAtRow(int row) const;
    // The index in allGroups() of the group shown at `row` (which must be a row of the table):
    // it stays the group's across sorts and filters.
    std::uint32_t groupIndexAtRow(int row) const { return shown_[static_cast<std::size_t>(row)]; }
    static QString groupRowText(TWDuplicateGroup& group);
    // What moving all but its largest copy would free (the tool tip of its row says so).
    static std::uint64_t spareBytes(TWDuplicateGroup& group);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // Filters (all groups, or only those shown when `narrowing`) and sorts.
    void arrange(bool narrowing = false);
    void sortShown();

    std::vector<TWDuplicateGroupRef> groups_; // the search's order
    std::vector<std::uint32_t> shown_;        // indexes into groups_, sorted and filtered
    Order order_ = Order::size;
    QString filter_;
};
