#include "engine/TWWholeFolders.h"

#include "engine/TWContentsReading.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace {

constexpr std::uint32_t kUnique = 0xffffffffu;

void appendNumber(std::string& text, std::uint32_t number) {
    char bytes[4];
    std::memcpy(bytes, &number, 4);
    text.append(bytes, 4);
}

// Keeps a group's uncovered members, or, when only one is uncovered, it and the first covered
// one; nothing when fewer than two would be left.
template <typename Index, typename IsCovered>
std::vector<Index> topmostMembers(const std::vector<Index>& members, IsCovered isCovered) {
    std::vector<Index> kept;
    Index firstCovered = kNoIndex;
    for (Index member : members) {
        if (!isCovered(member))
            kept.push_back(member);
        else if (firstCovered == kNoIndex)
            firstCovered = member;
    }
    if (kept.size() == 1 && firstCovered != kNoIndex)
        kept.push_back(firstCovered);
    if (kept.size() < 2)
        kept.clear();
    return kept;
}

} // namespace

TWWholeFolders::Result
TWWholeFolders::group(std::shared_ptr<const TWFileTable> table,
                      const std::vector<std::vector<TWFileIndex>>& fileGroups) const {
    Result result;
    auto tree = std::make_shared<TWFolderTree>(table);
    const std::size_t folderCount = table->folderCount();

    std::unordered_map<TWFileIndex, std::uint32_t> classOf;
    for (std::uint32_t g = 0; g < fileGroups.size(); ++g)
        for (TWFileIndex file : fileGroups[g])
            classOf.emplace(file, g);
    std::vector<bool> incomplete(folderCount, false);
    for (TWFolderIndex folder : incomplete_)
        if (folder < folderCount)
            incomplete[folder] = true;

    // Bottom up (a folder is always recorded after the folder that holds it): each folder's
    // contents as one text of its sorted items, each item its name, its kind and the class
    // of its contents, and that text as a number; equal numbers, equal folders.
    std::vector<std::uint32_t> signature(folderCount, kUnique);
    std::vector<std::uint64_t> totals(folderCount, 0);
    std::vector<bool> holdsFile(folderCount, false);
    std::unordered_map<std::string, std::uint32_t> signatures;
    // A link inside compares by its target text, not by the file it leads to: a relative link
    // copied with its folder reads alike but leads into its own copy.
    TWContentsReading reading(*table);
    std::unordered_map<std::string, std::uint32_t> linkTexts;
    std::vector<std::tuple<std::string_view, char, std::uint32_t>> items;
    std::string text;
    for (std::size_t f = folderCount; f-- > 0;) {
        const auto folder = static_cast<TWFolderIndex>(f);
        for (TWFileIndex file : tree->filesIn(folder)) {
            totals[folder] += table->itemSize(file);
            holdsFile[folder] = true;
        }
        for (TWFolderIndex child : tree->foldersIn(folder)) {
            totals[folder] += totals[child];
            holdsFile[folder] = holdsFile[folder] || holdsFile[child];
        }
        if (incomplete[folder])
            continue;
        items.clear();
        bool unique = false;
        for (TWFileIndex file : tree->filesIn(folder)) {
            if (table->file(file).kind == TWItemKind::symbolicLink) {
                const std::optional<std::string> text = reading.linkText(file);
                if (!text) {
                    unique = true;
                    break;
                }
                const auto number = static_cast<std::uint32_t>(linkTexts.size());
                items.emplace_back(table->fileName(file), 'l',
                                   linkTexts.try_emplace(*text, number).first->second);
                continue;
            }
            auto found = classOf.find(file);
            if (found == classOf.end()) {
                unique = true;
                break;
            }
            items.emplace_back(table->fileName(file), 'f', found->second);
        }
        for (TWFolderIndex child : tree->foldersIn(folder)) {
            if (unique || signature[child] == kUnique) {
                unique = true;
                break;
            }
            items.emplace_back(table->folderName(child), 'd', signature[child]);
        }
        if (unique)
            continue;
        std::sort(items.begin(), items.end());
        text.clear();
        for (const auto& [name, kind, number] : items) {
            appendNumber(text, static_cast<std::uint32_t>(name.size()));
            text.append(name);
            text.push_back(kind);
            appendNumber(text, number);
        }
        signature[folder] =
            signatures.try_emplace(text, static_cast<std::uint32_t>(signatures.size()))
                .first->second;
    }
    signatures.clear();

    // Folders of equal contents, in the order recorded; a folder without a file is no
    // duplicate worth reporting.
    std::unordered_map<std::uint32_t, std::vector<TWFolderIndex>> bySignature;
    std::vector<std::uint32_t> order;
    for (std::size_t f = 0; f < folderCount; ++f) {
        const auto folder = static_cast<TWFolderIndex>(f);
        if (signature[folder] == kUnique || !holdsFile[folder])
            continue;
        auto& members = bySignature[signature[folder]];
        if (members.empty())
            order.push_back(signature[folder]);
        members.push_back(folder);
    }
    std::vector<bool> inGroup(folderCount, false);
    for (std::uint32_t s : order)
        if (bySignature[s].size() >= 2)
            for (TWFolderIndex folder : bySignature[s])
                inGroup[folder] = true;
    // Covered: some folder above is a member of a group (top down: parents come first).
    std::vector<bool> covered(folderCount, false);
    for (std::size_t f = 0; f < folderCount; ++f) {
        const TWFolderIndex parent = table->folder(static_cast<TWFolderIndex>(f)).parent;
        if (parent != kNoIndex)
            covered[f] = covered[parent] || inGroup[parent];
    }

    for (std::uint32_t s : order) {
        const auto& members = bySignature[s];
        if (members.size() < 2)
            continue;
        auto kept = topmostMembers(members, [&](TWFolderIndex folder) { return covered[folder]; });
        if (kept.empty())
            continue;
        result.folderSizes.push_back(totals[kept.front()]);
        result.folderGroups.push_back(std::move(kept));
    }
    for (const auto& files : fileGroups) {
        auto kept = topmostMembers(files, [&](TWFileIndex file) {
            const TWFolderIndex folder = table->file(file).folder;
            return inGroup[folder] || covered[folder];
        });
        if (!kept.empty())
            result.fileGroups.push_back(std::move(kept));
    }
    if (!result.folderGroups.empty())
        result.tree = std::move(tree);
    return result;
}
