/*
 * Saves search results as JSON and reads them back. writeDocument builds the text in a string,
 * writing the header, the search and its parameters, then each group through a callback, and hands
 * the string to the stream whenever it reaches 1 MiB. writeSavedResults fills one reused
 * TWSavedFile from each node; writeSavedDocument writes files as they were parsed. Loading runs
 * loadSavedResults, then parseSavedResults (a pull parser whose read helpers stop at the reader's
 * first failure, so malformed() can report its line, column and expectation), then
 * checkSavedResults, which looks at every file on disk again and rebuilds the groups.
 */
#include "engine/TWSavedResults.h"

#include "engine/TWSearchController.h"
#include "engine/TWSearchSettings.h"
#include "model/TWJsonReader.h"
#include "model/TWJsonText.h"
#include "platform/TWAtomicFile.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWPathText.h"
#include "platform/TWPositionalRead.h"
#include "platform/TWRegularFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// ---- Writing ----

void appendNumber(std::string& json, std::int64_t value) {
    json += std::to_string(value);
}
void appendNumber(std::string& json, std::uint64_t value) {
    json += std::to_string(value);
}

// Elements are separated by ", "; an empty list gives "[]".
void appendStrings(std::string& json, const std::vector<std::string>& texts) {
    json += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            json += ", ";
        appendJsonStringForBytes(json, texts[i]);
    }
    json += ']';
}

// Recursive: a list's elements are written with this same function, so lists may nest.
void appendParamValue(std::string& json, const TWParamValue& value) {
    if (value.isNumber()) {
        appendNumber(json, value.number());
    } else if (value.isList()) {
        json += '[';
        for (std::size_t i = 0; i < value.list().size(); ++i) {
            if (i > 0)
                json += ", ";
            appendParamValue(json, value.list()[i]);
        }
        json += ']';
    } else {
        appendJsonStringForBytes(json, value.text());
    }
}

void appendTimestamp(std::string& json, const TWTimestamp& time) {
    json += '[';
    appendNumber(json, time.seconds);
    json += ", ";
    // Nanoseconds are widened so the unsigned overload is chosen; the pair reads back through
    // readTimestamp.
    appendNumber(json, static_cast<std::uint64_t>(time.nanoseconds));
    json += ']';
}

void appendFile(std::string& json, const TWSavedFile& file) {
    json += "{\"path\": ";
    appendJsonStringForBytes(json, file.path);
    json += ", \"size\": ";
    appendNumber(json, file.version.size);
    json += ", \"modified\": ";
    appendTimestamp(json, file.version.modified);
    json += ", \"changed\": ";
    appendTimestamp(json, file.version.changed);
    json += ", \"device\": ";
    appendNumber(json, file.version.identity.device);
    json += ", \"inode\": ";
    appendNumber(json, file.version.identity.inode);
    // "reference" and "kept" are always written, though readFile treats both as optional.
    json += file.reference ? ", \"reference\": true" : ", \"reference\": false";
    json += file.kept ? ", \"kept\": true}" : ", \"kept\": false}";
}

// Writes the document around its groups; `writeGroup(g, json)` appends group g's files (each
// through appendFile) and returns how many groups there are when g is past the last.
template <typename Group>
bool writeDocument(std::FILE* out, const std::vector<std::string>& startFolders,
                   const std::vector<std::string>& referenceFolders, const TWSearchParams& params,
                   std::size_t groupCount, Group writeGroup) {
    // "format" and "version" must be the first two keys: parseSavedResults rejects a document that
    // does not start with them.
    std::string json = "{\n  \"format\": ";
    appendJsonStringForBytes(json, kSavedResultsFormat);
    json += ",\n  \"version\": ";
    appendNumber(json, kSavedResultsVersion);
    json += ",\n  \"search\": {\n    \"startFolders\": ";
    appendStrings(json, startFolders);
    json += ",\n    \"referenceFolders\": ";
    appendStrings(json, referenceFolders);
    json += ",\n    \"parameters\": {";
    bool first = true;
    for (const auto& [key, value] : params) {
        // No comma before the first parameter; an empty dictionary gives "{}".
        json += first ? "" : ", ";
        first = false;
        appendJsonStringForBytes(json, key);
        json += ": ";
        appendParamValue(json, value);
    }
    json += "}\n  },\n  \"groups\": [";
    for (std::size_t g = 0; g < groupCount; ++g) {
        json += g == 0 ? "\n    [" : ",\n    [";
        writeGroup(g, json);
        json += "\n    ]";
        // Written a group at a time, so that a million files never make one huge text.
        if (json.size() >= (1u << 20)) {
            if (std::fwrite(json.data(), 1, json.size(), out) != json.size())
                return false;
            json.clear();
        }
    }
    // With no groups the array closes on the same line, as "groups": [].
    json += groupCount == 0 ? "]\n}\n" : "\n  ]\n}\n";
    // The final flush and error check catch a failure of an earlier buffered write, not only of
    // this one.
    return std::fwrite(json.data(), 1, json.size(), out) == json.size() && std::fflush(out) == 0 &&
           !std::ferror(out);
}

// ---- Reading ----

using Problem = TWSavedResultsProblem;

// Takes the reader's position and expectation, so it is used only after the reader has recorded a
// failure.
Problem malformed(const TWJsonReader& reader) {
    Problem problem;
    problem.kind = Problem::Kind::malformed;
    problem.line = reader.line();
    problem.column = reader.column();
    problem.expected = reader.error();
    return problem;
}

// Appends to `texts` without clearing it. nextElement also ends the loop on a failure, hence the
// failed() check.
bool readStrings(TWJsonReader& reader, std::vector<std::string>& texts) {
    if (!reader.beginArray())
        return false;
    while (reader.nextElement())
        if (!reader.readString(texts.emplace_back()))
            return false;
    return !reader.failed();
}

// The value's kind is chosen by peeking: a string, a signed whole number or a list of these,
// nested to any depth.
bool readParamValue(TWJsonReader& reader, TWParamValue& value) {
    switch (reader.peek()) {
    case TWJsonReader::Type::string: {
        std::string text;
        if (!reader.readString(text))
            return false;
        value = TWParamValue(std::move(text));
        return true;
    }
    case TWJsonReader::Type::number: {
        std::int64_t number = 0;
        if (!reader.readSigned(number))
            return false;
        value = TWParamValue(number);
        return true;
    }
    case TWJsonReader::Type::array: {
        TWParamValue::List list;
        if (!reader.beginArray())
            return false;
        while (reader.nextElement())
            if (!readParamValue(reader, list.emplace_back()))
                return false;
        value = TWParamValue(std::move(list));
        return !reader.failed();
    }
    default:
        // An object, a boolean or null records this expectation at the reader's position.
        return reader.fail("a text, a whole number or a list");
    }
}

bool readParams(TWJsonReader& reader, TWSearchParams& params) {
    if (!reader.beginObject())
        return false;
    std::string key;
    while (reader.nextKey(key))
        if (!readParamValue(reader, params[key]))
            return false;
    return !reader.failed();
}

// The three keys may come in any order and unknown keys are skipped. A repeated "startFolders" or
// "referenceFolders" appends to the list already read.
bool readSearch(TWJsonReader& reader, TWSavedDocument& document) {
    if (!reader.beginObject())
        return false;
    std::string key;
    bool haveStarts = false, haveReferences = false, haveParams = false;
    while (reader.nextKey(key)) {
        bool ok = true;
        if (key == "startFolders")
            ok = readStrings(reader, document.startFolders), haveStarts = true;
        else if (key == "referenceFolders")
            ok = readStrings(reader, document.referenceFolders), haveReferences = true;
        else if (key == "parameters")
            ok = readParams(reader, document.params), haveParams = true;
        else
            ok = reader.skipValue();
        if (!ok)
            return false;
    }
    // Checked before the missing keys, so the first recorded problem is the one reported.
    if (reader.failed())
        return false;
    if (!haveStarts)
        return reader.fail("the key \"startFolders\" in \"search\"");
    if (!haveReferences)
        return reader.fail("the key \"referenceFolders\" in \"search\"");
    if (!haveParams)
        return reader.fail("the key \"parameters\" in \"search\"");
    return true;
}

// Exactly two elements: seconds are signed, nanoseconds unsigned and below 10^9; [1700000000,
// 123456789] reads, [1700000000, 1000000000] or a third element does not.
bool readTimestamp(TWJsonReader& reader, TWTimestamp& time) {
    std::uint64_t nanoseconds = 0;
    if (!reader.beginArray() || !reader.nextElement() || !reader.readSigned(time.seconds) ||
        !reader.nextElement() || !reader.readUnsigned(nanoseconds))
        return reader.fail("[seconds, nanoseconds]");
    if (nanoseconds >= 1'000'000'000)
        return reader.fail("nanoseconds below 1000000000");
    time.nanoseconds = static_cast<std::uint32_t>(nanoseconds);
    // nextElement finding another element means the array did not close after two.
    if (reader.nextElement())
        return reader.fail("\"]\" after the nanoseconds");
    return !reader.failed();
}

// Each required key sets its bit in `seen`; "reference" and "kept" have no bit and stay false when
// absent.
bool readFile(TWJsonReader& reader, TWSavedFile& file) {
    if (!reader.beginObject())
        return false;
    enum : unsigned {
        kPath = 1,
        kSize = 2,
        kModified = 4,
        kChanged = 8,
        kDevice = 16,
        kInode = 32
    };
    unsigned seen = 0;
    std::string key;
    while (reader.nextKey(key)) {
        bool ok = true;
        if (key == "path") {
            ok = reader.readString(file.path), seen |= kPath;
            if (ok && (file.path.empty() || file.path.front() != '/' ||
                       file.path.find('\0') != std::string::npos))
                return reader.fail("an absolute path without NUL");
        } else if (key == "size") {
            ok = reader.readUnsigned(file.version.size), seen |= kSize;
        } else if (key == "modified") {
            ok = readTimestamp(reader, file.version.modified), seen |= kModified;
        } else if (key == "changed") {
            ok = readTimestamp(reader, file.version.changed), seen |= kChanged;
        } else if (key == "device") {
            ok = reader.readUnsigned(file.version.identity.device), seen |= kDevice;
        } else if (key == "inode") {
            ok = reader.readUnsigned(file.version.identity.inode), seen |= kInode;
        } else if (key == "reference") {
            ok = reader.readBool(file.reference);
        } else if (key == "kept") {
            ok = reader.readBool(file.kept);
        } else {
            ok = reader.skipValue();
        }
        if (!ok)
            return false;
    }
    if (reader.failed())
        return false;
    // The table's order decides which missing key is reported: a file lacking both "size" and
    // "inode" reports "size".
    static constexpr std::pair<unsigned, const char*> kRequired[] = {
        {kPath, "the key \"path\""},         {kSize, "the key \"size\""},
        {kModified, "the key \"modified\""}, {kChanged, "the key \"changed\""},
        {kDevice, "the key \"device\""},     {kInode, "the key \"inode\""}};
    for (auto [bit, expected] : kRequired)
        if (!(seen & bit))
            return reader.fail(std::string(expected) + " in every file");
    return true;
}

// Groups of any length are accepted here; checkSavedResults drops those left with fewer than two
// files.
bool readGroups(TWJsonReader& reader, TWSavedDocument& document) {
    if (!reader.beginArray())
        return false;
    while (reader.nextElement()) {
        std::vector<TWSavedFile>& group = document.groups.emplace_back();
        if (!reader.beginArray())
            return false;
        while (reader.nextElement())
            if (!readFile(reader, group.emplace_back()))
                return false;
        if (reader.failed())
            return false;
    }
    return !reader.failed();
}

} // namespace

// ---- Writing ----

std::vector<std::string> startFoldersOf(const TWSearchController& search) {
    const auto& order = search.startFolderOrder().folders();
    const auto& references = search.referenceFolders().folders();
    // The reference folders are taken to be the last entries of the start-folder order: order [/a,
    // /b, /backup] with references [/backup] gives [/a, /b].
    return {order.begin(), order.end() - static_cast<std::ptrdiff_t>(references.size())};
}

TWSavedResults savedResultsOf(const TWSearchController& search) {
    TWSavedResults results;
    const auto& references = search.referenceFolders().folders();
    results.startFolders = startFoldersOf(search);
    results.referenceFolders = references;
    results.params = search.searchParams();
    // The reference folders enter the parameters only when there are some.
    if (!references.empty()) {
        TWParamValue::List list(references.begin(), references.end());
        results.params[TWParamKey::kReferenceFolders] = std::move(list);
    }
    // `kept` stays empty here.
    results.groups = search.allGroups();
    return results;
}

bool writeSavedResults(std::FILE* out, const TWSavedResults& results) {
    // One record is reused for every node, so its path buffer is reused rather than allocated per
    // file.
    TWSavedFile file;
    return writeDocument(out, results.startFolders, results.referenceFolders, results.params,
                         results.groups.size(), [&](std::size_t g, std::string& json) {
                             const auto& nodes = results.groups[g]->fsNodes();
                             for (std::size_t n = 0; n < nodes.size(); ++n) {
                                 json += n == 0 ? "\n      " : ",\n      ";
                                 const TWFileSystemPath& node = *nodes[n];
                                 file.path.clear();
                                 node.appendAbsolutePath(file.path);
                                 file.version =
                                     node.seenStat() ? node.seenStat()->version() : TWFileVersion();
                                 file.reference = node.isReference();
                                 file.kept = results.kept.contains(&node);
                                 appendFile(json, file);
                             }
                         });
}

bool writeSavedDocument(std::FILE* out, const TWSavedDocument& document) {
    return writeDocument(out, document.startFolders, document.referenceFolders, document.params,
                         document.groups.size(), [&](std::size_t g, std::string& json) {
                             const auto& files = document.groups[g];
                             for (std::size_t n = 0; n < files.size(); ++n) {
                                 json += n == 0 ? "\n      " : ",\n      ";
                                 appendFile(json, files[n]);
                             }
                         });
}

int saveResultsToFile(const std::string& path, const TWSavedResults& results) {
    // writeFileWhole supplies the stream and returns 0 or the errno of the failure.
    return writeFileWhole(path, [&](std::FILE* out) { return writeSavedResults(out, results); });
}

// ---- Reading ----

TWSavedDocumentReading parseSavedResults(std::string_view text) {
    // Any failure before the format value matches, including text that is not JSON at all, counts
    // as foreign; every later failure is malformed.
    TWJsonReader reader(text);
    Problem foreign;
    foreign.kind = Problem::Kind::foreign;
    std::string key;
    std::string format;
    if (reader.peek() != TWJsonReader::Type::object || !reader.beginObject() ||
        !reader.nextKey(key) || key != "format" || !reader.readString(format) ||
        format != kSavedResultsFormat)
        return unexpectedOf(foreign);

    TWSavedDocument document;
    std::int64_t version = 0;
    // The version must be the second key; any other key there is malformed.
    if (!reader.nextKey(key) || key != "version") {
        reader.fail("the key \"version\" after \"format\"");
        return unexpectedOf(malformed(reader));
    }
    if (!reader.readSigned(version))
        return unexpectedOf(malformed(reader));
    // Newer is tested first, so version 2 reports newerVersion while 0 or a negative number is
    // malformed.
    if (version > kSavedResultsVersion) {
        Problem newer;
        newer.kind = Problem::Kind::newerVersion;
        newer.version = version;
        return unexpectedOf(newer);
    }
    if (version < 1) {
        reader.fail("a version from 1 on");
        return unexpectedOf(malformed(reader));
    }

    bool haveSearch = false, haveGroups = false;
    // The remaining keys come in any order; unknown keys are skipped.
    while (reader.nextKey(key)) {
        bool ok = true;
        if (key == "search")
            ok = readSearch(reader, document), haveSearch = true;
        else if (key == "groups")
            ok = readGroups(reader, document), haveGroups = true;
        else
            ok = reader.skipValue();
        if (!ok)
            return unexpectedOf(malformed(reader));
    }
    // Each check runs only while no failure is recorded, so just the first problem is reported.
    if (!reader.failed() && !haveSearch)
        reader.fail("the key \"search\"");
    if (!reader.failed() && !haveGroups)
        reader.fail("the key \"groups\"");
    // Anything but the end of the text after the closing brace is malformed.
    if (!reader.failed() && !reader.atEnd())
        reader.fail("the end of the text after the document");
    if (reader.failed())
        return unexpectedOf(malformed(reader));
    return document;
}

TWLoadedResults checkSavedResults(const TWSavedDocument& document) {
    TWLoadedResults loaded;
    TWSavedResults& results = loaded.results;
    results.startFolders = document.startFolders;
    results.referenceFolders = document.referenceFolders;
    results.params = document.params;
    for (const std::vector<TWSavedFile>& files : document.groups) {
        std::vector<TWFileSystemPathRef> nodes;
        const TWFileSystemPath* kept = nullptr;
        for (const TWSavedFile& file : files) {
            // Each saved path becomes a new node whose stat is taken now.
            TWFileSystemPathRef node = TWFileSystemPath::initWithAbsolutePath(file.path);
            const auto seen = node->seenStat();
            if (!seen) {
                ++loaded.filesGone;
                continue;
            }
            // The whole saved version is compared (size, both times, device, inode); any
            // difference counts the file as changed.
            if (seen->version() != file.version) {
                ++loaded.filesChanged;
                continue;
            }
            node->setReference(file.reference);
            // Only the first file marked kept is taken, so each group keeps at most one.
            if (file.kept && !kept)
                kept = node.get();
            nodes.push_back(std::move(node));
        }
        // A group left with fewer than two files is dropped and counted; its kept mark goes with
        // it.
        if (nodes.size() < 2) {
            ++loaded.groupsLeftOut;
            continue;
        }
        auto group = TWDuplicateGroup::groupWithNode(nodes.front());
        for (std::size_t k = 1; k < nodes.size(); ++k)
            group->addNode(nodes[k]);
        group->doCleanup();
        if (kept)
            results.kept.insert(kept);
        results.groups.push_back(std::move(group));
    }
    // A stable sort: groups that compare equal keep their order from the document.
    std::stable_sort(results.groups.begin(), results.groups.end(),
                     [](const TWDuplicateGroupRef& a, const TWDuplicateGroupRef& b) {
                         return a->sizeCompare(*b) < 0;
                     });
    return loaded;
}

// stat follows a final link and must find a regular file; the open is then given `info` along with
// the resolved path.
TWSavedResultsLoading loadSavedResults(const std::string& path) {
    Problem unreadable;
    unreadable.kind = Problem::Kind::unreadable;
    auto failed = [&unreadable](int error) {
        unreadable.error = error;
        return TWSavedResultsLoading(unexpectedOf(unreadable));
    };
    Problem notRegular;
    notRegular.kind = Problem::Kind::notRegularFile;
    // Only a regular file, opened so that nothing else is (a FIFO would wait for a writer, a
    // device may give bytes without end), and read no further than its size when opened.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return unexpectedOf(notRegular);
    const std::string resolved = TWPathText::physicalPath(path);
    if (resolved.empty())
        return failed(errno);
    // Cleared so that an open refused without an errno can be told apart: it is taken as the file
    // having been replaced since the stat.
    errno = 0;
    TWFileDescriptor fd =
        openRegularFileForReading(TWItemLocation{AT_FDCWD, resolved.c_str()}, 0, &info);
    if (!fd) {
        if (errno == 0)
            return unexpectedOf(notRegular); // replaced meanwhile
        return failed(errno);
    }
    try {
        // The buffer is sized from the stat, so a file grown since is read only that far, and one
        // shrunk is cut to what was read.
        std::string text(static_cast<std::size_t>(info.st_size), '\0');
        const ssize_t got = readAt(fd.get(), text.data(), text.size(), 0);
        if (got < 0)
            return failed(errno);
        text.resize(static_cast<std::size_t>(got));
        TWSavedDocumentReading reading = parseSavedResults(text);
        // The text is released before checkSavedResults builds the nodes, lowering peak memory.
        text = std::string(); // the nodes need it no more
        if (!reading)
            return unexpectedOf(reading.error());
        return checkSavedResults(*reading);
    } catch (const std::bad_alloc&) {
        return failed(ENOMEM);
    }
}

// One message per kind; `none` gives an empty string.
std::string savedResultsProblemText(const std::string& file, const TWSavedResultsProblem& problem) {
    using Kind = TWSavedResultsProblem::Kind;
    switch (problem.kind) {
    case Kind::unreadable:
        return "cannot read '" + file + "': " + std::strerror(problem.error);
    case Kind::notRegularFile:
        return "'" + file +
               "' is not a regular file; saved results are read from regular files only";
    case Kind::foreign:
        return "'" + file +
               "' is not a Twinfind results file (one written by --save or by "
               "File > Save Results...)";
    case Kind::newerVersion:
        return "'" + file + "' was saved by a newer Twinfind (results format version " +
               std::to_string(problem.version) + "); this one reads version " +
               std::to_string(kSavedResultsVersion);
    case Kind::malformed:
        return "'" + file + "' is damaged: line " + std::to_string(problem.line) + ", column " +
               std::to_string(problem.column) + ": expected " + problem.expected;
    case Kind::none:
        break;
    }
    return {};
}
