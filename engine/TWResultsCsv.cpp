/*
 * Writes saved results as a CSV table. writeResultsCsv writes the header, then walks the groups in
 * order and builds one row per file node from its path, size, two times and three marks; each row
 * goes out with one fwrite, and the first short write ends the table with false. exportResultsCsv
 * hands that writer to writeFileWhole.
 */
#include "engine/TWResultsCsv.h"

#include "engine/TWSavedResults.h"
#include "platform/TWAtomicFile.h"

#include <ctime>
#include <optional>

namespace {

std::string timeCell(const std::optional<TWTimestamp>& time) {
    if (!time)
        return {};
    const std::time_t seconds = static_cast<std::time_t>(time->seconds);
    std::tm local{};
    // A time that cannot be turned into local time gives an empty cell, the same as an unknown
    // one.
    if (!::localtime_r(&seconds, &local))
        return {};
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime returns 0 when the text does not fit; under 5 characters there is no whole offset
    // to split.
    if (length < 5)
        return {};
    // "+0100" to ISO 8601's "+01:00".
    std::string cell(text, length - 2);
    // For "2026-12-13T16:14:42+0100" (24 characters) the cell holds the first 22, "…+01", then ':'
    // and the last two, "00".
    cell += ':';
    cell.append(text + length - 2, 2);
    return cell;
}

std::string quoted(const std::string& bytes) {
    std::string cell = "\"";
    for (char c : bytes) {
        // A quote inside the path is doubled: a"b becomes "a""b".
        if (c == '"')
            cell += '"';
        cell += c;
    }
    cell += '"';
    return cell;
}

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

} // namespace

bool writeResultsCsv(std::FILE* out, const TWSavedResults& results) {
    if (std::fputs("group,path,size,modified,created,kept,reference,trashed\r\n", out) == EOF)
        return false;
    std::size_t number = 0;
    for (const TWDuplicateGroupRef& group : results.groups) {
        // Incremented before the group's rows, so the first group is numbered 1.
        ++number;
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            std::string row = std::to_string(number);
            row += ',';
            row += quoted(node->absolutePath());
            row += ',';
            row += std::to_string(node->fileSize());
            row += ',';
            row += timeCell(node->modified());
            row += ',';
            row += timeCell(node->created());
            row += ',';
            row += yesNo(results.kept.contains(node.get()));
            row += ',';
            row += yesNo(node->isReference());
            row += ',';
            row += yesNo(node->hasMovedToTrash());
            row += "\r\n";
            if (std::fwrite(row.data(), 1, row.size(), out) != row.size())
                return false;
        }
    }
    // Rows may still sit in the stream's buffer; a failed flush makes the whole export fail.
    return std::fflush(out) == 0;
}

int exportResultsCsv(const std::string& path, const TWSavedResults& results) {
    return writeFileWhole(path, [&](std::FILE* out) { return writeResultsCsv(out, results); });
}
