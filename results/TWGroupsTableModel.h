#pragma once

#include "model/TWDuplicateGroup.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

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

    // Up to this many files a filter is applied at once; beyond, it runs in slices of this many
    // milliseconds between which the event loop runs, the table showing its rows meanwhile.
    static constexpr std::size_t kFilesFilteredAtOnce = 100000;
    static constexpr int kFilterSliceMilliseconds = 30;

    explicit TWGroupsTableModel(QObject* parent = nullptr);

    // Each a reset. A filter text that holds the one before it (typing on) tests only the
    // groups shown.
    void setGroups(std::vector<TWDuplicateGroupRef> groups);
    void setOrder(Order order);
    Order order() const { return order_; }
    void setFilterText(const QString& text);
    QString filterText() const { return filter_; }
    // The same for a filter typed into a large result: false when it is small enough for
    // setFilterText, else a pass starts (replacing one under way) and filterReady() follows,
    // after which applyReadyFilter() is the reset.
    bool filterLater(const QString& text);
    void applyReadyFilter();
    bool isFiltering() const { return passRunning_; }
    // For tests: how many files are filtered at once, and how long a slice runs.
    void setFilterSlicing(std::size_t filesAtOnce, int sliceMilliseconds) {
        filesAtOnce_ = filesAtOnce;
        sliceMilliseconds_ = sliceMilliseconds;
    }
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
signals:
    void filterReady();

public:
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // Filters (all groups, or only those shown when `narrowing`) and sorts.
    void arrange(bool narrowing = false);
    void sortShown();
    void prefetchGroup(std::uint32_t index, bool firstOnly) const;
    // The pass of filterLater: the groups to test, one slice at a time.
    void startPass(const QString& text);
    void continuePass();
    void cancelPass();

    std::vector<TWDuplicateGroupRef> groups_; // the search's order
    std::vector<std::uint32_t> shown_;        // indexes into groups_, sorted and filtered
    Order order_ = Order::size;
    QString filter_;
    std::size_t fileCount_ = 0; // of all groups
    std::size_t filesAtOnce_ = kFilesFilteredAtOnce;
    int sliceMilliseconds_ = kFilterSliceMilliseconds;
    // The pass under way: its text, the groups it tests (indexes into groups_), how far it
    // has got, those that pass, and whether it narrows the groups shown (keeping their order).
    bool passRunning_ = false;
    QString passText_;
    std::vector<std::uint32_t> passCandidates_;
    std::size_t passNext_ = 0;
    std::vector<std::uint32_t> passPassing_;
    bool passNarrowing_ = false;
    Order passOrder_ = Order::size;
    QTimer passTimer_;
};
