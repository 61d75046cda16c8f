/*
 * Tests how groups of duplicate paths are printed (plain, with summaries, NUL-separated and as
 * JSON) and how bytes that are not UTF-8 are escaped for JSON. Also tests how the console search
 * window writes its progress, warning and closing lines. Every output goes to an open_memstream
 * stream held by CapturedOutput and is read back after a flush, so the tests compare exact bytes,
 * terminal escapes and NULs included. The fixture builds two groups of two files in a test tree,
 * one pair with names ending in a byte that is not UTF-8, and print renders them under the options
 * chosen.
 */
#include "cli/TWConsoleHost.h"
#include "cli/TWResultPrinter.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Everything written to a memory stream, bytes as they are.
class CapturedOutput {
public:
    // open_memstream keeps buffer_ and size_ up to date as the stream is written. Both are only
    // valid to read after a flush or close.
    CapturedOutput() : stream_(::open_memstream(&buffer_, &size_)) {}
    // The caller owns the buffer, and closing the stream can still move it, so it is freed only
    // after fclose.
    ~CapturedOutput() {
        std::fclose(stream_);
        std::free(buffer_);
    }
    std::FILE* stream() { return stream_; }
    // The flush brings buffer_ and size_ up to date. Copying exactly size_ bytes keeps embedded
    // NULs that a C-string copy would cut.
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

private:
    // buffer_ and size_ are declared before stream_, so they are already set when the constructor
    // passes their addresses to open_memstream.
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

class ResultPrinterTest : public ::testing::Test {
protected:
    // Two 30-byte files share one name, and two 5-byte files share a name ending in a byte that is
    // not valid UTF-8. Each pair becomes one group.
    void SetUp() override {
        for (const char* name : {"a/photo.jpg", "b/photo.jpg"})
            tree.fileOfSize(name, 30);
        for (const std::string& name : {std::string("x/caf\xE9"), std::string("y/caf\xE9")})
            tree.fileOfSize(name, 5);
        groups.push_back(groupOf({"a/photo.jpg", "b/photo.jpg"}));
        groups.push_back(groupOf({"x/caf\xE9", "y/caf\xE9"}));
    }

    // names must not be empty: the first name starts the group and each later one is added to it,
    // in order.
    TWDuplicateGroupRef groupOf(const std::vector<std::string>& names) {
        auto group = TWDuplicateGroup::groupWithNode(
            TWFileSystemPath::initWithAbsolutePath(tree.path(names[0])));
        for (std::size_t i = 1; i < names.size(); ++i)
            group->addNode(TWFileSystemPath::initWithAbsolutePath(tree.path(names[i])));
        return group;
    }

    // Only output and summary are set; every other option keeps its default. Passing which prints
    // that list instead of the fixture's groups.
    std::string print(TWCommandLineOptions::Output output, bool summary = false,
                      const std::vector<TWDuplicateGroupRef>* which = nullptr) {
        TWCommandLineOptions options;
        options.output = output;
        options.summary = summary;
        CapturedOutput out;
        printGroups(out.stream(), which ? *which : groups, options);
        return out.text();
    }

    TWFixtureTree tree;
    std::vector<TWDuplicateGroupRef> groups;
};

// Plain output is each path on its own line with a blank line after each group. An empty list
// prints nothing at all.
TEST_F(ResultPrinterTest, PlainOnePathALineAndABlankLineAfterEachGroup) {
    std::string expected = tree.path("a/photo.jpg") + "\n" + tree.path("b/photo.jpg") + "\n\n" +
                           tree.path("x/caf\xE9") + "\n" + tree.path("y/caf\xE9") + "\n\n";
    EXPECT_EQ(print(TWCommandLineOptions::Output::plain), expected);
    std::vector<TWDuplicateGroupRef> none;
    EXPECT_EQ(print(TWCommandLineOptions::Output::plain, false, &none), "");
}

// Each summary line gives the member count, the file name and the sum of the sizes: 2 × 30 = 60
// bytes and 2 × 5 = 10 bytes. In the summary the byte that is not UTF-8 is replaced by a
// three-byte sequence, while the paths below keep the raw byte.
TEST_F(ResultPrinterTest, SummaryLineBeforeEachGroup) {
    std::string expected = "2 like 'photo.jpg' (60 bytes)\n" + tree.path("a/photo.jpg") + "\n" +
                           tree.path("b/photo.jpg") + "\n\n" +
                           "2 like 'caf\xEF\xBF\xBD' (10 bytes)\n" + tree.path("x/caf\xE9") + "\n" +
                           tree.path("y/caf\xE9") + "\n\n";
    EXPECT_EQ(print(TWCommandLineOptions::Output::plain, true), expected);
}

// A NUL follows each path and a second NUL ends each group, in the places plain output puts a
// newline and a blank line. No byte of a path is changed.
TEST_F(ResultPrinterTest, NulSeparatedKeepsRawBytes) {
    std::string expected = tree.path("a/photo.jpg") + '\0' + tree.path("b/photo.jpg") + '\0' +
                           '\0' + tree.path("x/caf\xE9") + '\0' + tree.path("y/caf\xE9") + '\0' +
                           '\0';
    EXPECT_EQ(print(TWCommandLineOptions::Output::nulSeparated), expected);
}

TEST_F(ResultPrinterTest, JsonArraysWithBytesThatAreNotUtf8Escaped) {
    std::string root = tree.root();
    std::string expected = "[\n  [\"" + root + "/a/photo.jpg\", \"" + root +
                           "/b/photo.jpg\"],\n  [\"" + root + "/x/caf\\udce9\", \"" + root +
                           "/y/caf\\udce9\"]\n]\n";
    EXPECT_EQ(print(TWCommandLineOptions::Output::json), expected);
    std::vector<TWDuplicateGroupRef> none;
    EXPECT_EQ(print(TWCommandLineOptions::Output::json, false, &none), "[]\n");
}

TEST(ResultPrinterBlocks, ManyGroupsAndAPathLongerThanABlockComeOutWhole) {
    // Recorded files (in a table) and nodes made from paths, over several output blocks, one
    // path alone longer than a block: every path whole, in order.
    auto table = std::make_shared<TWFileTable>();
    const TWFolderIndex root = table->addRootFolder("/data", {1, 1});
    const TWFolderIndex deep = table->addFolder(root, std::string(200, 'd'), {1, 2});
    TWStatSnapshot stat;
    stat.mode = S_IFREG | 0644;
    stat.size = 7;
    auto store = TWNodeStore::make(table);
    std::vector<TWDuplicateGroupRef> groups;
    // 3000 groups of two. Every third group holds files from the table, each under the
    // 200-character folder; the others hold absolute paths of more than 300 characters.
    for (int g = 0; g < 3000; ++g) {
        TWDuplicateGroupRef group;
        for (int k = 0; k < 2; ++k) {
            TWFileSystemPathRef node;
            if (g % 3 == 0) {
                // Gives every recorded file an identity of its own: 10 + 2g + k never repeats
                // across g and k.
                stat.identity = {1, static_cast<std::uint64_t>(10 + 2 * g + k)};
                node = store->nodeFor(
                    table->addFile(deep, "file" + std::to_string(2 * g + k) + std::string(150, 'n'),
                                   stat, TWItemKind::regularFile));
            } else {
                node = TWFileSystemPath::initWithAbsolutePath(
                    "/elsewhere/" + std::string(300, 'p') + std::to_string(2 * g + k));
            }
            if (!group)
                group = TWDuplicateGroup::groupWithNode(std::move(node));
            else
                group->addNode(std::move(node));
        }
        groups.push_back(std::move(group));
    }
    // 3 << 20 is 3,145,728 characters of 'x', inserted at position 1500, between the other groups.
    const std::string longPath = "/long/" + std::string(3 << 20, 'x');
    auto longGroup =
        TWDuplicateGroup::groupWithNode(TWFileSystemPath::initWithAbsolutePath(longPath));
    longGroup->addNode(TWFileSystemPath::initWithAbsolutePath("/short"));
    groups.insert(groups.begin() + 1500, longGroup);
    std::string expected;
    for (const TWDuplicateGroupRef& group : groups) {
        for (const TWFileSystemPathRef& node : group->fsNodes())
            expected += node->absolutePath() + "\n";
        expected += "\n";
    }
    // Checks that the expected output exceeds 4 MiB, so the printer has to write many blocks.
    ASSERT_GT(expected.size(), std::size_t{4} << 20);

    CapturedOutput out;
    TWCommandLineOptions options;
    // Default options print plain paths with no summary, matching how expected was built.
    printGroups(out.stream(), groups, options);
    const std::string printed = out.text();
    EXPECT_EQ(printed.size(), expected.size());
    // Comparing with EXPECT_TRUE keeps a failure from dumping megabytes of text.
    EXPECT_TRUE(printed == expected) << "the printed paths differ";
}

TEST(JsonStringForBytes, EscapesWhatJsonNeedsAndEveryInvalidByte) {
    struct Case {
        std::string bytes;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"quote\" back\\slash", "\"quote\\\" back\\\\slash\""},
        {"tab\tline\ncr\r", "\"tab\\tline\\ncr\\r\""},
        {std::string("nul\0one\x01\x1f", 9), "\"nul\\u0000one\\u0001\\u001f\""},
        {"\x7f", "\"\x7f\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                       // valid two-byte sequence
        {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},                     // valid three-byte sequence
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},             // valid four-byte sequence
        {"caf\xE9", "\"caf\\udce9\""},                            // Latin-1 byte
        {"\xE2\x82", "\"\\udce2\\udc82\""},                       // cut short
        {"\xC0\xAF", "\"\\udcc0\\udcaf\""},                       // overlong
        {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},            // a surrogate in UTF-8
        {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""}, // beyond U+10FFFF
        {"\x80x", "\"\\udc80x\""},                                // lone continuation byte
        {"\xFF", "\"\\udcff\""},
    };
    for (const Case& c : cases) {
        // PrintToString shows the input's bytes escaped in a failure trace.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(jsonStringForBytes(c.bytes), c.json);
    }
}

// Status texts carry printf-like formats with their values, and a count of 1 turns "groups" into
// "group".
TEST(ConsoleSearchWindow, ProgressOnlyOnATerminalAndTheClosingLineAlways) {
    TWStatusText progress{"Found %qu matches in %qu groups...",
                          {std::uint64_t{3}, std::uint64_t{1}}};
    TWStatusText closing{"Found %d files in %d matching groups (%@).",
                         {std::int64_t{3}, std::int64_t{1}, std::string("3 bytes")}};
    {
        CapturedOutput out;
        // The second argument says whether the stream is a terminal. Off a terminal, progress is
        // never written; only the closing line after searchDidEnd is.
        TWConsoleSearchWindow window(out.stream(), false);
        window.setStatusFieldText(progress);
        window.searchDidEnd();
        window.setStatusFieldText(closing);
        EXPECT_TRUE(window.hasEnded());
        EXPECT_EQ(out.text(), "Found 3 files in 1 matching group (3 bytes).\n");
    }
    {
        CapturedOutput out;
        TWConsoleSearchWindow window(out.stream(), true);
        window.setStatusFieldText(progress);
        window.searchDidEnd();
        window.setStatusFieldText(closing);
        // On a terminal, each line starts with a carriage return and erase-line. The progress line
        // is erased once more at the end, before the closing line is written with a newline.
        EXPECT_EQ(out.text(), "\r\033[KFound 3 matches in 1 group...\r\033[K"
                              "Found 3 files in 1 matching group (3 bytes).\n");
    }
}

// Each item the search could not read gets a line of its own, the progress line (on a
// terminal) is shown again after it, and the closing line counts them.
TEST(ConsoleSearchWindow, ItemsNotReadAreNamedAndCounted) {
    TWStatusText progress{"Found %qu matches in %qu groups...",
                          {std::uint64_t{2}, std::uint64_t{1}}};
    TWStatusText closing{"Found %d files in %d matching groups (%@).",
                         {std::int64_t{4}, std::int64_t{2}, std::string("8 bytes")}};
    // An unreadable item is reported with the system's text for its error number. A changed item
    // has errno 0 and a message of its own.
    const TWSkippedItem locked{"/s/locked", TWSkippedItem::Reason::unreadable, EACCES, {}};
    const TWSkippedItem changed{"/s/busy", TWSkippedItem::Reason::changed, 0, {}};
    struct Case {
        bool terminal;
        std::vector<TWSkippedItem> items;
        const char* expected;
    };
    // On a terminal, the progress line is erased before each warning and drawn again after it. The
    // closing line appends the count, saying "item" for one and "items" for more.
    const Case cases[] = {
        {false,
         {locked},
         "twinfind: cannot read /s/locked: Permission denied\n"
         "Found 4 files in 2 matching groups (8 bytes). 1 item could not be read.\n"},
        {false,
         {locked, changed},
         "twinfind: cannot read /s/locked: Permission denied\n"
         "twinfind: cannot read /s/busy: it changed during the search\n"
         "Found 4 files in 2 matching groups (8 bytes). 2 items could not be read.\n"},
        {true,
         {locked},
         "\r\033[KFound 2 matches in 1 group...\r\033[K"
         "twinfind: cannot read /s/locked: Permission denied\n"
         "\r\033[KFound 2 matches in 1 group...\r\033[K"
         "Found 4 files in 2 matching groups (8 bytes). 1 item could not be read.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CapturedOutput out;
        TWConsoleSearchWindow window(out.stream(), c.terminal);
        window.searchDidStart();
        window.setStatusFieldText(progress);
        for (const TWSkippedItem& item : c.items)
            window.itemSkipped(item);
        window.searchDidEnd();
        window.setStatusFieldText(closing);
        EXPECT_EQ(out.text(), c.expected);
    }
}

TEST(ConsoleSearchWindow, ContentsPassShowsFilesBytesAndShareOnOneLine) {
    TWStatusText checking{"Finding exact content matches...checking file %ld of %ld",
                          {std::int64_t{2}, std::int64_t{4}}};
    struct Case {
        const char* name;
        int columns;
        bool bytesFirst; // the bytes arrive before the status line
        const char* expected;
    };
    // The bytes part follows three spaces: 512 of 2048 shows as 2.00kb and 25%. Bytes reported
    // before the status line are kept and appear in the status line's single write. With 21
    // columns the line is cut to 20 characters.
    const Case cases[] = {
        {"line, then bytes", 200, false,
         "\r\033[KFinding exact content matches...checking file 2 of 4"
         "\r\033[KFinding exact content matches...checking file 2 of 4   512 bytes of 2.00kb "
         "(25%)"},
        {"bytes, then line", 200, true,
         "\r\033[KFinding exact content matches...checking file 2 of 4   512 bytes of 2.00kb "
         "(25%)"},
        {"cut to the terminal", 21, true, "\r\033[KFinding exact conten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedOutput out;
        // The third argument gives the terminal's width in columns.
        TWConsoleSearchWindow window(out.stream(), true, c.columns);
        window.searchDidStart();
        if (c.bytesFirst)
            window.setContentsProgress(512, 2048);
        window.setStatusFieldText(checking);
        if (!c.bytesFirst)
            window.setContentsProgress(512, 2048);
        // No newline is written: the progress line stays open for the next one to overwrite.
        EXPECT_EQ(out.text(), c.expected);
    }
}

} // namespace
