/*
 * Writes an index of files as one JSON object per line (host, path, size, UTC modification time,
 * SHA-256) through a TWAtomicFile. open must succeed before addFile. Lines go through a 1 MiB
 * stdio buffer, and finish decides the result: a complete search commits the file, a stopped one
 * discards it. Either way a problem is left as text in error_ rather than being returned.
 */
#include "cli/TWIndexWriter.h"

#include "cli/TWResultPrinter.h"
#include "platform/TWAtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace {

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer starts zeroed and gethostname gets one byte less than its size, so a truncated
    // name still ends in a terminator.
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

// "2024-05-01T09:30:00.123456789Z".
std::string utcText(const TWTimestamp& time) {
    const std::time_t seconds = static_cast<std::time_t>(time.seconds);
    std::tm parts{};
    if (!::gmtime_r(&seconds, &parts))
        return "1970-01-01T00:00:00.000000000Z";
    char text[64];
    // Example: 0 seconds and 5 nanoseconds give "1970-01-01T00:00:00.000000005Z".
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09uZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<unsigned>(time.nanoseconds));
    return text;
}

} // namespace

TWExpected<std::shared_ptr<TWIndexWriter>, std::string> TWIndexWriter::open(const std::string& path,
                                                                            std::string host) {
    std::shared_ptr<TWIndexWriter> writer(new TWIndexWriter());
    writer->path_ = path;
    writer->host_ = host.empty() ? hostName() : std::move(host);
    writer->file_ = std::make_unique<TWAtomicFile>(path);
    if (const int openError = writer->file_->open()) {
        return unexpectedOf("cannot write the index '" + path + "': " + std::strerror(openError));
    }
    writer->out_ = writer->file_->stream();
    static constexpr std::size_t kBuffer = 1 << 20;
    std::setvbuf(writer->out_, nullptr, _IOFBF, kBuffer);
    // At most two (device, inode) pairs are kept: the file the stream actually writes to, and a
    // regular file already at the final path. A first write has only the first.
    struct stat info {};
    if (::fstat(::fileno(writer->out_), &info) == 0)
        writer->ownFiles_.push_back(
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        writer->ownFiles_.push_back(
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    return writer;
}

TWIndexWriter::~TWIndexWriter() = default; // an unfinished index leaves no file behind

std::string TWIndexWriter::lineFor(std::string_view host, std::string_view path, std::uint64_t size,
                                   const TWTimestamp& modified, const TWStrongDigest& digest) {
    // Produces, for example, {"host":"h","path":"/a/b","size":12,"modified":"…Z","sha256":"…"},
    // with host and path passed through jsonStringForBytes.
    return "{\"host\":" + jsonStringForBytes(host) + ",\"path\":" + jsonStringForBytes(path) +
           ",\"size\":" + std::to_string(size) + ",\"modified\":\"" + utcText(modified) +
           "\",\"sha256\":\"" + digest.hex() + "\"}";
}

void TWIndexWriter::addFile(const TWFileTable& table, TWFileIndex file,
                            const TWStrongDigest& digest) {
    const TWFileRecord& record = table.file(file);
    pathBuffer_.clear();
    table.appendFilePath(file, pathBuffer_);
    // line_ is rebuilt into the same member for each file. The write is left to the stream buffer,
    // and nothing is checked here.
    line_ = lineFor(host_, pathBuffer_, record.size,
                    {record.modifiedSeconds, record.modifiedNanoseconds}, digest);
    line_.push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

void TWIndexWriter::finish(bool complete) {
    if (!out_)
        return;
    // Clearing out_ first makes any later call to finish return at once.
    out_ = nullptr;
    if (!complete) {
        file_->discard();
        error_ = "the search was stopped; the index '" + path_ + "' was not written";
        return;
    }
    if (const int writeError = file_->commit())
        error_ = "cannot write the index '" + path_ + "': " + std::strerror(writeError);
}
