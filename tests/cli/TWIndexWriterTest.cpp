/*
 * Checks TWIndexWriter from two sides: lineFor, which renders one file as a single JSON object,
 * and the writer's file handling. In the second, an index built with open, then addFile for each
 * file, then finish replaces the file at its path only when finish is told the search completed. A
 * fixture tree and recorded files supply the inputs. The index is read back whole and split into
 * lines so its lines can be counted and searched.
 */
#include "cli/TWIndexWriter.h"
#include "support/TWFixtureTree.h"
#include "support/TWRecordedFiles.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Views the string's characters as unsigned bytes for strongDigestOf, so an expected line can
// carry the digest of a known text.
TWStrongDigest digestOf(std::string_view bytes) {
    return strongDigestOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(TWIndexWriterTest, OneJsonObjectALine) {
    struct Case {
        const char* name;
        std::string host, path;
        std::uint64_t size;
        TWTimestamp modified;
        std::string line;
    };
    // Every case uses the digest of "abc", so only host, path, size and timestamp change from case
    // to case.
    const std::string digest = digestOf("abc").hex();
    const Case cases[] = {
        {"plain",
         "nas",
         "/srv/a.jpg",
         3,
         {1714555800, 123456789},
         R"({"host":"nas","path":"/srv/a.jpg","size":3,"modified":"2024-05-01T09:30:00.123456789Z","sha256":")" +
             digest + "\"}"},
        {"quotes, controls and bytes that are not UTF-8 as in --json",
         "my \"box\"",
         "/x/caf\xE9\n\"q\"",
         0,
         {0, 0},
         R"({"host":"my \"box\"","path":"/x/caf\udce9\n\"q\"","size":0,"modified":"1970-01-01T00:00:00.000000000Z","sha256":")" +
             digest + "\"}"},
        {"before 1970",
         "h",
         "/old",
         18446744073709551615ull,
         {-1, 500000000},
         R"({"host":"h","path":"/old","size":18446744073709551615,"modified":"1969-12-31T23:59:59.500000000Z","sha256":")" +
             digest + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text shows that the sign of the seconds is kept: a timestamp of -1 seconds
        // and half a second prints as the half second before the epoch. The largest 64-bit size
        // prints in full.
        EXPECT_EQ(TWIndexWriter::lineFor(c.host, c.path, c.size, c.modified, digestOf("abc")),
                  c.line);
    }
}

// The index takes its name only once its last line is written; a search that ends early
// leaves the earlier index as it was.
TEST(TWIndexWriterTest, TheIndexReplacesAnEarlierOneOnlyWhenComplete) {
    TWFixtureTree tree;
    TWRecordedFiles recorded;
    const TWFileIndex a = recorded.add(tree.file("files/a", "first"));
    const TWFileIndex b = recorded.add(tree.file("files/b", "second"));
    const std::string index = tree.file("index.jsonl", "earlier\n");
    // Runs the same writes twice. First finish(false) must report an error and leave "earlier\n"
    // as it was. Then finish(true) must replace it with exactly two lines, one for each addFile.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        auto opened = TWIndexWriter::open(index, "host");
        ASSERT_TRUE(opened) << opened.error();
        const std::shared_ptr<TWIndexWriter> writer = *opened;
        writer->addFile(recorded.table(), a, digestOf("first"));
        writer->addFile(recorded.table(), b, digestOf("second"));
        writer->finish(complete);
        // An error is expected exactly when the search is reported incomplete, and none after a
        // complete one.
        EXPECT_EQ(writer->error().empty(), complete) << writer->error();
        const std::string text = readWhole(index);
        if (!complete) {
            EXPECT_EQ(text, "earlier\n");
            continue;
        }
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> all;
        while (std::getline(lines, line))
            all.push_back(line);
        ASSERT_EQ(all.size(), 2u);
        // The first line must hold the recorded path of files/a, quoted as the path field. The
        // second must hold the hex digest of "second", so lines follow the order of addFile.
        EXPECT_NE(all[0].find("\"path\":\"" + tree.path("files/a") + "\""), std::string::npos)
            << all[0];
        EXPECT_NE(all[1].find(digestOf("second").hex()), std::string::npos) << all[1];
    }
    // No temporary file is left beside it.
    DIR* folder = ::opendir(tree.root().c_str());
    ASSERT_TRUE(folder);
    // A leftover temporary file would show up in the tree's root as a name that starts with a dot;
    // only "." and ".." may.
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        EXPECT_TRUE(name == "." || name == ".." || name[0] != '.') << name;
    }
    ::closedir(folder);
    // Opening inside a folder that does not exist must fail, and the error must name the path it
    // was given.
    const auto opened = TWIndexWriter::open(tree.path("missing/folder/index.jsonl"));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("missing/folder/index.jsonl"), std::string::npos)
        << opened.error();
}
