// Results exported as a table: one row per file, cells a spreadsheet reads back as written,
// whatever bytes a name holds.
#include "engine/TWResultsCsv.h"
#include "engine/TWSavedResults.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

namespace {

// RFC 4180 rows back into cells: the reader a spreadsheet uses.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    // Starts with one row holding one empty cell, so the very first character already has a cell
    // to append to.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // Inside quotes a doubled quote is one literal quote and a single quote closes the
            // quoted part; any other character, commas and line feeds included, belongs to the
            // cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                rows.back().back() += '"', ++i;
            else if (c == '"')
                inQuotes = false;
            else
                rows.back().back() += c;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.emplace_back(1);
            ++i;
        } else {
            rows.back().back() += c;
        }
    }
    // A final CRLF leaves a trailing row of one empty cell; dropping it makes "a,b\r\n" parse as
    // one row of two cells.
    if (rows.back().size() == 1 && rows.back().front().empty())
        rows.pop_back();
    return rows;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ResultsCsvTest, EveryFileIsARowThatReadsBackAsWritten) {
    TWFixtureTree tree;
    // POSIX reads "TWT-14" as 14 hours ahead of UTC, and tzset makes the C library read TZ again,
    // so the modified cell must end in +14:00.
    TWScopedEnvironment zone("TZ", "TWT-14"); // far from UTC: local time shows its offset
    ::tzset();
    const std::string names[] = {
        "plain.txt",       "comma, and \"quotes\".txt",
        "line\nbreak.txt", std::string("latin1-\xe9.txt"),
        "=formula.txt",
    };
    std::vector<TWFileSystemPathRef> nodes;
    for (const std::string& name : names) {
        const std::string path = tree.file(name, "same");
        const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        // Every file gets the same modification time, so each row expects the same timestamp text.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        nodes.push_back(TWFileSystemPath::initWithAbsolutePath(path));
    }
    TWSavedResults results;
    results.groups.push_back(TWDuplicateGroup::groupWithNode(nodes[0]));
    results.groups[0]->addNode(nodes[1]);
    results.groups.push_back(TWDuplicateGroup::groupWithNode(nodes[2]));
    results.groups[1]->addNode(nodes[3]);
    results.groups[1]->addNode(nodes[4]);
    // Only node 1 is kept and only node 3 is a reference, matching the single "yes" cell each
    // column expects below.
    results.kept.insert(nodes[1].get());
    nodes[3]->setReference(true);

    const std::string file = tree.path("results.csv");
    ASSERT_EQ(exportResultsCsv(file, results), 0);
    const std::string text = readAll(file);
    const auto rows = parseCsv(text);
    // A header plus five file rows; if the name holding a line feed were not kept inside one
    // quoted cell, the row count or the path cell would differ.
    ASSERT_EQ(rows.size(), 6u) << text;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"group", "path", "size", "modified", "created",
                                                 "kept", "reference", "trashed"}));
    const char* groupOf[] = {"1", "1", "2", "2", "2"};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[0], groupOf[i]);
        EXPECT_EQ(row[1], nodes[i]->absolutePath()); // bytes as they are, newline and all
        EXPECT_EQ(row[2], "4");
        EXPECT_EQ(row[3], "2023-11-15T12:13:20+14:00");
        EXPECT_EQ(row[5], i == 1 ? "yes" : "no");
        EXPECT_EQ(row[6], i == 3 ? "yes" : "no");
        EXPECT_EQ(row[7], "no");
    }
    ::unsetenv("TZ");
    ::tzset();
}

// A write that fails part way (here at a file size limit, which binds root too) leaves the
// earlier file whole and no temporary file beside it.
TEST(ResultsCsvTest, AFailedExportLeavesTheEarlierFile) {
    TWFixtureTree tree;
    const std::string file = tree.file("results.csv", "earlier");
    TWSavedResults results;
    results.groups.push_back(
        TWDuplicateGroup::groupWithNode(TWFileSystemPath::initWithAbsolutePath(file)));
    for (int k = 0; k < 50; ++k)
        results.groups.back()->addNode(TWFileSystemPath::initWithAbsolutePath(
            tree.file("copy " + std::to_string(k), "earlier")));

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // A limit of 1000 bytes, while the header and 51 rows of absolute paths are written, so the
    // write is expected to stop part way.
    small.rlim_cur = 1000;
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of the signal's
    // default action ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = exportResultsCsv(file, results);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readAll(file), "earlier");
    // No file whose name holds ".results.csv." may remain in the folder after the failed export.
    for (const std::string& name : namesIn(tree.root()))
        EXPECT_EQ(name.find(".results.csv."), std::string::npos) << name;
}

} // namespace
