#include "results/TWFilesSortOrder.h"

#include "platform/TWDisplayText.h"
#include "platform/TWPathText.h"
#include "results/TWFilesTableModel.h"
#include "results/TWKindIconProvider.h"

#include <QString>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

using Column = TWFilesTableModel::Column;

bool sortsByNumber(int column) {
    return column == Column::modifiedColumn || column == Column::createdColumn ||
           column == Column::sizeStringColumn;
}

// A number to order by; nothing for a date the search did not see, which goes last.
std::optional<std::int64_t> numberOf(TWFileSystemPath& node, int column) {
    if (column == Column::sizeStringColumn)
        return static_cast<std::int64_t>(node.fileSize());
    std::optional<TWStatSnapshot> seen = node.seenStat();
    std::optional<TWTimestamp> date;
    if (column == Column::modifiedColumn)
        date = seen ? std::optional<TWTimestamp>(seen->modified) : node.modified();
    else
        date = seen ? seen->created : node.created();
    if (!date)
        return std::nullopt;
    // Nanoseconds fit beside the seconds of any date a file system keeps.
    return date->seconds * 1000000000 + date->nanoseconds;
}

QString display(const std::string& bytes) {
    return QString::fromStdString(displayTextForBytes(bytes));
}

QString textOf(TWFileSystemPath& node, int column, TWKindIconProvider& kinds) {
    switch (column) {
    case Column::kindColumn:
        return kinds.kindForName(node.lastPathComponent(), node.isDirectory());
    case Column::parentPathComponentColumn:
        return display(TWPathText::lastName(node.parentPath()));
    case Column::pathExtensionColumn:
        return display(node.pathExtension());
    case Column::fileHFSCreatorCodeColumn:
        return display(node.fileHFSCreatorCode());
    case Column::fileHFSTypeCodeColumn:
        return display(node.fileHFSTypeCode());
    case Column::parentPathColumn:
        return display(node.parentPath());
    default:
        return QString::fromStdString(node.displayName());
    }
}

} // namespace

std::vector<std::uint32_t> TWFilesSortOrder::of(const TWGroupOfGroups& groups, int column,
                                                Qt::SortOrder order, TWKindIconProvider& kinds) {
    std::vector<std::uint32_t> result;
    result.reserve(static_cast<std::size_t>(groups.fileCount()));
    const bool descending = order == Qt::DescendingOrder;
    std::vector<std::uint32_t> members;
    std::vector<std::optional<std::int64_t>> numbers;
    std::vector<QString> texts;
    const auto& all = groups.groups();
    for (std::size_t g = 0; g < all.size(); ++g) {
        // A million nodes lie all over the heap: ask for the next groups' nodes ahead, so
        // that reading their keys does not wait on memory one node at a time.
        if (g + 2 < all.size())
            __builtin_prefetch(all[g + 2].get());
        if (g + 1 < all.size())
            for (const TWFileSystemPathRef& next : all[g + 1]->fsNodes())
                __builtin_prefetch(next.get());
        const auto& nodes = all[g]->fsNodes();
        members.resize(nodes.size());
        std::iota(members.begin(), members.end(), 0u);
        if (sortsByNumber(column)) {
            numbers.clear();
            for (const TWFileSystemPathRef& node : nodes)
                numbers.push_back(numberOf(*node, column));
            auto before = [&](std::uint32_t a, std::uint32_t b) {
                const auto& x = numbers[a];
                const auto& y = numbers[b];
                if (!x || !y)
                    return x.has_value() && !y.has_value(); // the unknown last, either way
                return descending ? *x > *y : *x < *y;
            };
            // Copies share their size, so a group is mostly in order already: a stable sort
            // would leave it as it is, at the price of a buffer of its own.
            if (!std::is_sorted(members.begin(), members.end(), before))
                std::stable_sort(members.begin(), members.end(), before);
        } else {
            texts.clear();
            for (const TWFileSystemPathRef& node : nodes)
                texts.push_back(textOf(*node, column, kinds));
            std::stable_sort(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
                const int compared = texts[a].compare(texts[b], Qt::CaseInsensitive);
                return descending ? compared > 0 : compared < 0;
            });
        }
        result.insert(result.end(), members.begin(), members.end());
    }
    return result;
}
