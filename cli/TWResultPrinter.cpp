/*
 * Writes the groups of a finished search in one of three forms. JSON is put out piece by piece
 * with fputs and fwrite. Plain and NUL-separated paths go through a TWBlockWriter, which gathers
 * them in a 1 MiB buffer and sends it out when full and once more when it is destroyed at the end
 * of printGroups. While each path is written, two cursors run ahead across group boundaries and
 * ask the nodes ahead to prefetch their records and names.
 */
#include "cli/TWResultPrinter.h"

#include "engine/TWStatusText.h"
#include "platform/TWDisplayText.h"

#include <algorithm>
#include <memory>

namespace {

void writeBytes(std::FILE* out, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
}

// Paths are put together straight into one large buffer, which goes out in large blocks: a
// million paths cost a few hundred writes and no copy of each path on its way.
class TWBlockWriter {
public:
    explicit TWBlockWriter(std::FILE* out) : out_(out), buffer_(new char[capacity_]) {}
    ~TWBlockWriter() { flush(); }
    TWBlockWriter(const TWBlockWriter&) = delete;
    TWBlockWriter& operator=(const TWBlockWriter&) = delete;

    // Room for `count` bytes at the end of what is buffered; commit() what was used of it.
    char* room(std::size_t count) {
        // When the request does not fit after what is buffered, the buffer is written out first,
        // so the returned room always starts at offset 0 of a fresh block. A request larger than
        // the whole buffer replaces it with one exactly that large; nothing is lost, since it was
        // just flushed.
        if (used_ + count > capacity_) {
            flush();
            if (count > capacity_) {
                capacity_ = count;
                buffer_.reset(new char[capacity_]);
            }
        }
        return buffer_.get() + used_;
    }
    // `end` must lie within the room last returned; the fill level is measured from the buffer's
    // start to it.
    void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    void put(std::string_view bytes) {
        char* at = room(bytes.size());
        commit(std::copy(bytes.begin(), bytes.end(), at));
    }
    // The destructor calls this, so a partly filled last block still goes out.
    void flush() {
        if (used_ > 0)
            std::fwrite(buffer_.get(), 1, used_, out_);
        used_ = 0;
    }

private:
    std::FILE* out_;
    std::size_t capacity_ = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// How far ahead of the path being written its successors' records and names are fetched.
constexpr std::size_t kRecordsAhead = 16;
constexpr std::size_t kNamesAhead = 8;

} // namespace

// Fills the template with the member count, the display text of the first node's last path
// component and the group's size text.
std::string groupRowText(TWDuplicateGroup& group) {
    return TWStatusText::fill("%d like '%@' (%@)",
                              {static_cast<std::int64_t>(group.count()),
                               displayTextForBytes(group.firstNode()->lastPathComponent()),
                               group.sizeString()});
}

void printGroups(std::FILE* out, const std::vector<TWDuplicateGroupRef>& groups,
                 const TWCommandLineOptions& options, const TWKeptFiles* marks) {
    using Output = TWCommandLineOptions::Output;
    if (options.output == Output::json) {
        std::fputs("[", out);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // Every group opens on a line of its own, indented by two spaces; groups after the
            // first are preceded by a comma.
            std::fputs(g == 0 ? "\n  [" : ",\n  [", out);
            const auto& nodes = groups[g]->fsNodes();
            for (std::size_t n = 0; n < nodes.size(); ++n) {
                if (n > 0)
                    std::fputs(", ", out);
                std::string path = nodes[n]->absolutePath();
                if (nodes[n]->recordedFolder())
                    path.push_back('/'); // a whole folder
                // Without marks, each file is only its JSON string.
                if (!marks) {
                    writeBytes(out, jsonStringForBytes(path));
                    continue;
                }
                std::string file = "{\"path\": " + jsonStringForBytes(path);
                file +=
                    nodes[n]->isReference() ? ", \"reference\": true" : ", \"reference\": false";
                file +=
                    marks->contains(nodes[n].get()) ? ", \"kept\": true}" : ", \"kept\": false}";
                writeBytes(out, file);
            }
            std::fputs("]", out);
        }
        // With no groups this prints "[]" on one line; otherwise the closing bracket goes on a
        // line of its own.
        std::fputs(groups.empty() ? "]\n" : "\n]\n", out);
        return;
    }
    bool nul = options.output == Output::nulSeparated;
    char end = nul ? '\0' : '\n';
    TWBlockWriter writer(out);
    // Two cursors run ahead of the one printing, across groups: one fetching records, the
    // other, behind it, names.
    struct Cursor {
        std::size_t group = 0;
        std::size_t member = 0;
    };
    auto advance = [&groups](Cursor& cursor) {
        ++cursor.member;
        while (cursor.group < groups.size() &&
               cursor.member >= groups[cursor.group]->fsNodes().size()) {
            ++cursor.group;
            cursor.member = 0;
        }
    };
    auto fetch = [&groups](const Cursor& cursor, bool name) {
        if (cursor.group < groups.size())
            groups[cursor.group]->fsNodes()[cursor.member]->prefetchAbsolutePath(name);
    };
    // The member starts at the largest size_t value, so the advance below wraps it to 0. That
    // advance also passes over empty groups. With no groups, the cursor stays at group 0, and
    // fetch ignores it.
    Cursor records{0, std::size_t(-1)};
    advance(records);
    Cursor names = records;
    // Warm-up: the records cursor is fetched and advanced 16 times. The names cursor starts only
    // at k = 8, so it is fetched 8 times. The cursors end 16 and 8 members ahead of the first
    // path, and each printed path then moves both by one.
    for (std::size_t k = 0; k < kRecordsAhead; ++k) {
        fetch(records, false);
        advance(records);
        if (k >= kRecordsAhead - kNamesAhead) {
            fetch(names, true);
            advance(names);
        }
    }
    for (const TWDuplicateGroupRef& group : groups) {
        if (options.summary) {
            writer.put(groupRowText(*group));
            writer.put({&end, 1});
        }
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            fetch(records, false);
            advance(records);
            fetch(names, true);
            advance(names);
            // Two bytes beyond the path: the slash of a whole folder, if there is one, and the
            // separator.
            char* at = writer.room(node->absolutePathLength() + 2);
            at = node->writeAbsolutePath(at);
            if (node->recordedFolder())
                *at++ = '/'; // a whole folder
            *at++ = end;
            writer.commit(at);
        }
        // The separator is repeated after each group: a blank line in text, or two NULs in a row.
        writer.put({&end, 1});
    }
}
