#pragma once

#include "engine/TWIndexSink.h"
#include "platform/TWExpected.h"

class TWAtomicFile;

#include <cstdio>
#include <memory>
#include <string>

// The index as JSON Lines: one object a line for every regular file a search recorded,
//   {"host":"nas","path":"/srv/photos/a.jpg","size":1234,
//    "modified":"2024-05-01T09:30:00.123456789Z","sha256":"9f86d0..."}
// the host name as this machine calls itself, the path encoded as --json encodes paths
// (jsonStringForBytes: bytes that are not UTF-8 become \udcXX), the size in bytes, the
// modification time in UTC to the nanosecond, and the SHA-256 of all the file's bytes in
// lowercase hexadecimal. Tools that group JSON (sqlite3, Spark) group several machines'
// indexes by size and digest.
//
// The lines go to a temporary file beside the index (TWAtomicFile), which takes the index's
// name once the last line is written: a search that ends early leaves an earlier index as it was.
// Neither that file nor the earlier index is listed when the search walks the folder they are in.
class TWIndexWriter final : public TWIndexSink {
public:
    // A message naming the file instead when the temporary file cannot be made. `host`
    // empty: this machine's name.
    static TWExpected<std::shared_ptr<TWIndexWriter>, std::string> open(const std::string& path,
                                                                        std::string host = {});
    ~TWIndexWriter() override;

    void addFile(const TWFileTable& table, TWFileIndex file, const TWStrongDigest& digest) override;
    void finish(bool complete) override;
    // The temporary file, and the index it will replace when there is one.
    std::vector<TWFileIdentity> ownFiles() const override { return ownFiles_; }

    // After finish(): empty when the index was written, else why not.
    const std::string& error() const { return error_; }

    // One line, without its newline.
    static std::string lineFor(std::string_view host, std::string_view path, std::uint64_t size,
                               const TWTimestamp& modified, const TWStrongDigest& digest);

private:
    TWIndexWriter() = default;

    std::string path_;
    std::unique_ptr<TWAtomicFile> file_;
    std::string host_;
    std::FILE* out_ = nullptr;
    std::string pathBuffer_;
    std::string line_;
    std::string error_;
    std::vector<TWFileIdentity> ownFiles_;
};
