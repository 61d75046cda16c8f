#include "results/TWGroupsTableModel.h"

#include "model/TWSizeText.h"
#include "platform/TWDisplayText.h"
#include "results/TWPathTextFilter.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

TWGroupsTableModel::TWGroupsTableModel(QObject* parent) : QAbstractTableModel(parent) {
    passTimer_.setSingleShot(true);
    connect(&passTimer_, &QTimer::timeout, this, &TWGroupsTableModel::continuePass);
}

void TWGroupsTableModel::setGroups(std::vector<TWDuplicateGroupRef> groups) {
    cancelPass();
    beginResetModel();
    groups_ = std::move(groups);
    fileCount_ = 0;
    for (const TWDuplicateGroupRef& group : groups_)
        fileCount_ += group->count();
    arrange();
    endResetModel();
}

void TWGroupsTableModel::setOrder(Order order) {
    // The same groups pass the filter: they are only sorted again.
    beginResetModel();
    order_ = order;
    sortShown();
    endResetModel();
}

void TWGroupsTableModel::setFilterText(const QString& text) {
    cancelPass();
    const QString trimmed = text.trimmed();
    // Typing on: only the groups shown can still pass, and they stay in order.
    const bool narrowing = !filter_.isEmpty() && trimmed.contains(filter_, Qt::CaseInsensitive);
    beginResetModel();
    filter_ = trimmed;
    arrange(narrowing);
    endResetModel();
}

void TWGroupsTableModel::removeGroups(const std::vector<const TWDuplicateGroup*>& groups) {
    // A pass under way tests indexes that are about to move: it starts again afterwards.
    const bool restart = passRunning_;
    const QString text = passText_;
    cancelPass();
    const std::unordered_set<const TWDuplicateGroup*> leaving(groups.begin(), groups.end());
    beginResetModel();
    std::erase_if(groups_, [&](const TWDuplicateGroupRef& group) {
        if (!leaving.contains(group.get()))
            return false;
        fileCount_ -= group->count();
        return true;
    });
    arrange();
    endResetModel();
    if (restart)
        startPass(text);
}

bool TWGroupsTableModel::filterLater(const QString& text) {
    if (fileCount_ <= filesAtOnce_ || text.trimmed().isEmpty()) {
        cancelPass();
        return false;
    }
    startPass(text.trimmed());
    return true;
}

void TWGroupsTableModel::startPass(const QString& text) {
    cancelPass();
    passRunning_ = true;
    passText_ = text;
    // Typing on from the filter shown: only the groups shown can still pass.
    passNarrowing_ = !filter_.isEmpty() && text.contains(filter_, Qt::CaseInsensitive);
    passOrder_ = order_;
    if (passNarrowing_) {
        passCandidates_ = shown_;
    } else {
        passCandidates_.resize(groups_.size());
        std::iota(passCandidates_.begin(), passCandidates_.end(), 0u);
    }
    passTimer_.start(0);
}

void TWGroupsTableModel::continuePass() {
    if (!passRunning_)
        return;
    if (!passText_.isEmpty()) {
        TWPathTextFilter filter(passText_);
        QElapsedTimer slice;
        slice.start();
        while (passNext_ < passCandidates_.size()) {
            if (passNext_ + 1 < passCandidates_.size())
                prefetchGroup(passCandidates_[passNext_ + 1], false);
            const std::uint32_t index = passCandidates_[passNext_++];
            for (const TWFileSystemPathRef& node : groups_[index]->fsNodes()) {
                if (filter.matches(*node)) {
                    passPassing_.push_back(index);
                    break;
                }
            }
            const bool look = sliceMilliseconds_ == 0 || (passNext_ & 255) == 0;
            if (look && slice.elapsed() >= sliceMilliseconds_) {
                passTimer_.start(0); // the event loop runs, then the next slice
                return;
            }
        }
    }
    emit filterReady();
}

void TWGroupsTableModel::applyReadyFilter() {
    if (!passRunning_ || passNext_ < passCandidates_.size())
        return;
    beginResetModel();
    filter_ = passText_;
    if (filter_.isEmpty()) {
        arrange();
    } else {
        shown_ = std::move(passPassing_);
        if (!passNarrowing_ || passOrder_ != order_)
            sortShown(); // narrowed in the order shown, unless the order changed meanwhile
    }
    endResetModel();
    cancelPass();
}

void TWGroupsTableModel::cancelPass() {
    passTimer_.stop();
    passRunning_ = false;
    passText_.clear();
    passCandidates_.clear();
    passPassing_.clear();
    passNext_ = 0;
}

void TWGroupsTableModel::arrange(bool narrowing) {
    if (filter_.isEmpty()) {
        shown_.resize(groups_.size());
        std::iota(shown_.begin(), shown_.end(), 0u);
        sortShown();
        return;
    }
    std::vector<std::uint32_t> candidates;
    if (narrowing) {
        candidates.swap(shown_);
    } else {
        candidates.resize(groups_.size());
        std::iota(candidates.begin(), candidates.end(), 0u);
    }
    // The path holds the name: one test covers both. Paths are matched as shown.
    TWPathTextFilter filter(filter_);
    shown_.clear();
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (k + 1 < candidates.size())
            prefetchGroup(candidates[k + 1], false);
        const std::uint32_t index = candidates[k];
        for (const TWFileSystemPathRef& node : groups_[index]->fsNodes()) {
            if (filter.matches(*node)) {
                shown_.push_back(index);
                break;
            }
        }
    }
    if (!narrowing)
        sortShown();
}

void TWGroupsTableModel::prefetchGroup(std::uint32_t index, bool firstOnly) const {
    // The groups' nodes lie all over the heap: asked for one group ahead, they are in the
    // cache by the time they are read.
    const auto& nodes = groups_[index]->fsNodes();
    for (std::size_t k = 0; k < (firstOnly ? std::min<std::size_t>(1, nodes.size()) : nodes.size());
         ++k)
        __builtin_prefetch(nodes[k].get());
}

void TWGroupsTableModel::sortShown() {
    // Indexes count in the search's order: sorted by them first, the rows come out the same
    // from any order they were in, equal ones in the search's order.
    if (!std::is_sorted(shown_.begin(), shown_.end()))
        std::sort(shown_.begin(), shown_.end());
    switch (order_) {
    case Order::size:
        break; // the search's order
    case Order::count:
        std::stable_sort(shown_.begin(), shown_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return groups_[a]->count() > groups_[b]->count();
        });
        break;
    case Order::name: {
        // Each name folded once; then compared as plain text, as a case-insensitive compare
        // would compare them.
        std::vector<std::pair<QString, std::uint32_t>> named;
        named.reserve(shown_.size());
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            prefetchGroup(k + 1 < shown_.size() ? shown_[k + 1] : shown_[k], true);
            const std::uint32_t index = shown_[k];
            named.emplace_back(
                QString::fromStdString(groups_[index]->firstNode()->displayName()).toCaseFolded(),
                index);
        }
        std::stable_sort(named.begin(), named.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < named.size(); ++k)
            shown_[k] = named[k].second;
        break;
    }
    }
}

std::uint64_t TWGroupsTableModel::spareBytes(TWDuplicateGroup& group) {
    // Members are ordered largest first: the first is the copy to keep.
    return group.size() - group.firstNode()->fileSize();
}

const TWDuplicateGroupRef* TWGroupsTableModel::groupAtRow(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size())
        return nullptr;
    return &groups_[shown_[static_cast<std::size_t>(row)]];
}

QString TWGroupsTableModel::groupRowText(TWDuplicateGroup& group) {
    return tr("%1 like '%2' (%3)")
        .arg(group.count())
        .arg(QString::fromStdString(displayTextForBytes(group.firstNode()->lastPathComponent())))
        .arg(QString::fromStdString(group.sizeString()));
}

int TWGroupsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TWGroupsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TWGroupsTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TWDuplicateGroupRef* group = groupAtRow(index.row());
    if (!group)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return groupRowText(**group);
    case Qt::ToolTipRole:
        return groupRowText(**group) + QLatin1Char('\n') +
               tr("Keeping one copy would free %1.")
                   .arg(QString::fromStdString(stringForFileSize(spareBytes(**group))));
    case UnderlyingDataRole:
        return QVariant::fromValue<qulonglong>((*group)->size());
    default:
        return QVariant();
    }
}

QVariant TWGroupsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section != 0)
        return QVariant();
    return tr("Duplicate groups");
}
