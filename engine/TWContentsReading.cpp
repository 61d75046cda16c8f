#include "engine/TWContentsReading.h"

#include "platform/TWContentsReader.h"
#include "platform/TWDirectoryWalker.h"
#include "platform/TWMacMetadata.h"
#include "platform/TWPathText.h"
#include "platform/TWPositionalRead.h"
#include "platform/TWRegularFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

bool isStillVersion(int fd, const TWFileVersion& version) {
    auto now = TWStatSnapshot::ofDescriptor(fd);
    return now && now->isStillRegularFile(version);
}

} // namespace

struct TWContentsReading::Member {
    TWFileIndex file;
    TWFileVersion version;
    TWFileDescriptor fd; // open while the class is small enough
    bool alive = true;
    bool mayHaveHoles = true; // until an open tells otherwise
};

TWContentsReading::TWContentsReading(const TWFileTable& table)
    : table_(table), folders_(table), edges_(new std::uint8_t[2 * kEdgeBytes]) {}

TWFileDescriptor TWContentsReading::openRecordedFile(TWFileIndex file, bool* mayHaveHoles) {
    const TWItemLocation item = folders_.locate(file);
    if (item.directoryFd < 0)
        return {};
    const TWFileVersion version = table_.version(file);
    std::uint64_t allocated = 0;
    TWFileDescriptor fd = openRegularFileVersion(item, version, &allocated);
    if (mayHaveHoles)
        *mayHaveHoles = allocated < version.size;
    return fd;
}

bool TWContentsReading::isUnchanged(TWFileIndex file) {
    const TWItemLocation item = folders_.locate(file);
    if (item.directoryFd < 0)
        return false;
    auto now = TWStatSnapshot::of(item);
    return now && now->isStillRegularFile(table_.version(file));
}

std::optional<TWEdgesDigest>
TWContentsReading::edgesDigest(TWFileIndex file, std::optional<std::uint64_t>* physicalOffset,
                               bool checkedLater) {
    const TWFileVersion version = table_.version(file);
    TWFileDescriptor fd = openRecordedFile(file);
    if (!fd)
        return std::nullopt;
    const std::uint64_t size = version.size;
    // A digest given up part way (a stop, a piece that could not be read) leaves its bytes in
    // the hasher; they must not become part of this file's.
    strong_.reset();
    if (size <= kEdgeBytes) {
        const auto length = static_cast<std::size_t>(size);
        if (!readExactlyAt(fd.get(), edges_.get(), length, 0) ||
            (!checkedLater && !isStillVersion(fd.get(), version)))
            return std::nullopt;
        strong_.update({edges_.get(), length});
        return TWEdgesDigest::ofWholeFile(strong_.digest());
    }
    if (!readExactlyAt(fd.get(), edges_.get(), kEdgeBytes, 0) ||
        !readExactlyAt(fd.get(), edges_.get() + kEdgeBytes, kEdgeBytes, size - kEdgeBytes))
        return std::nullopt;
    if (physicalOffset)
        if (auto offset = TWContentsReader::physicalOffset(fd.get()))
            *physicalOffset = offset;
    return TWEdgesDigest::ofEdges(fastDigestOf({edges_.get(), 2 * kEdgeBytes}));
}

namespace {

// A piece of zeros: what a hole of a sparse file reads as.
const std::uint8_t* zeroPiece() {
    static const auto* zeros =
        static_cast<const std::uint8_t*>(std::calloc(TWContentsReading::kPieceBytes, 1));
    return zeros;
}

// Whether the `length` bytes at `offset` lie in a hole of a sparse file (they read as zeros
// and need not be read). File systems that do not tell report data everywhere.
bool isHole(int fd, std::uint64_t offset, std::size_t length) {
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0)
        return errno == ENXIO; // no data from here to the end
    return static_cast<std::uint64_t>(data) >= offset + length;
}

} // namespace

TWContentsReading::Piece TWContentsReading::readPiece(Member& member, std::uint64_t offset,
                                                      std::size_t length, std::uint8_t* into,
                                                      bool isLast) {
    TWFileDescriptor reopened;
    int fd = member.fd.get();
    if (!member.fd) {
        reopened = openRecordedFile(member.file, &member.mayHaveHoles);
        if (!reopened)
            return Piece::unreadable;
        fd = reopened.get();
    }
    Piece piece = Piece::bytes;
    if (member.mayHaveHoles && isHole(fd, offset, length))
        piece = Piece::zeros;
    else if (!readExactlyAt(fd, into, length, offset))
        return Piece::unreadable;
    // After the last byte: a file written to while it was read is not the version compared.
    if (isLast && !isStillVersion(fd, member.version))
        return Piece::unreadable;
    return piece;
}

std::vector<std::vector<TWFileIndex>> TWContentsReading::splitByBytes(
    std::span<const TWFileIndex> files, const std::function<bool()>& keepGoing,
    std::atomic<std::uint64_t>& bytesRead, std::vector<TWStrongDigest>* setDigests,
    std::vector<TWFileIndex>* unreadable) {
    if (setDigests)
        setDigests->clear();
    if (files.size() < 2)
        return {};
    if (!firstPiece_) {
        firstPiece_.reset(new std::uint8_t[kPieceBytes]);
        otherPiece_.reset(new std::uint8_t[kPieceBytes]);
    }
    const std::uint64_t size = table_.file(files.front()).size;
    const bool keepOpen = files.size() <= kMaxOpenFiles;
    std::vector<Member> members;
    members.reserve(files.size());
    for (TWFileIndex file : files) {
        Member member{file, table_.version(file), {}, true, true};
        if (keepOpen) {
            member.fd = openRecordedFile(file, &member.mayHaveHoles);
            if (!member.fd) {
                if (unreadable)
                    unreadable->push_back(file);
                continue;
            }
            // Read front to back: the kernel may read ahead of each file.
            if (size > kPieceBytes)
                ::posix_fadvise(member.fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        }
        members.push_back(std::move(member));
    }

    // Indices into members, and, when set digests are asked for, the digest of the bytes
    // the set's files share so far.
    struct Set : std::vector<std::uint32_t> {
        std::shared_ptr<TWStrongHasher> hasher;
    };
    std::vector<Set> sets(1);
    for (std::uint32_t i = 0; i < members.size(); ++i)
        sets[0].push_back(i);
    if (setDigests)
        sets[0].hasher = std::make_shared<TWStrongHasher>();
    auto living = [&](Set& set) {
        std::erase_if(set, [&](std::uint32_t m) { return !members[m].alive; });
        return set.size() >= 2;
    };

    for (std::uint64_t offset = 0; offset < size; offset += kPieceBytes) {
        if (keepGoing && !keepGoing())
            return {};
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, size - offset));
        const bool isLast = offset + length == size;
        std::vector<Set> next;
        std::vector<Set> work = std::move(sets);
        while (!work.empty()) {
            Set set = std::move(work.back());
            work.pop_back();
            if (!living(set))
                continue;
            Member& first = members[set[0]];
            const Piece firstPiece = readPiece(first, offset, length, firstPiece_.get(), isLast);
            if (firstPiece == Piece::unreadable) {
                first.alive = false;
                work.push_back(std::move(set));
                continue;
            }
            const std::uint8_t* firstBytes =
                firstPiece == Piece::zeros ? zeroPiece() : firstPiece_.get();
            if (firstPiece == Piece::bytes) {
                bytesRead.fetch_add(length, std::memory_order_relaxed);
                bytesReadSoFar_ += length;
            }
            Set same;
            same.push_back(set[0]);
            std::map<std::uint64_t, Set> others; // by a fast hash of their piece
            for (std::size_t k = 1; k < set.size(); ++k) {
                Member& member = members[set[k]];
                const Piece piece = readPiece(member, offset, length, otherPiece_.get(), isLast);
                if (piece == Piece::unreadable) {
                    member.alive = false;
                    continue;
                }
                const std::uint8_t* bytes = piece == Piece::zeros ? zeroPiece() : otherPiece_.get();
                if (piece == Piece::bytes) {
                    bytesRead.fetch_add(length, std::memory_order_relaxed);
                    bytesReadSoFar_ += length;
                }
                // Two holes are equal without a look; anything else is compared byte for byte.
                if ((piece == Piece::zeros && firstPiece == Piece::zeros) ||
                    std::memcmp(firstBytes, bytes, length) == 0)
                    same.push_back(set[k]);
                else
                    others[fastHashOf({bytes, length})].push_back(set[k]);
            }
            // Files that differ from the first may still agree among themselves: each bucket
            // of two or more is compared again, from this piece, against a first of its own.
            for (auto& [hash, bucket] : others) {
                if (bucket.size() < 2)
                    continue;
                if (set.hasher) {
                    bucket.hasher = std::make_shared<TWStrongHasher>();
                    bucket.hasher->copyFrom(*set.hasher); // the bytes before this piece
                }
                work.push_back(std::move(bucket));
            }
            if (same.size() >= 2) {
                if (set.hasher) {
                    set.hasher->update({firstBytes, length});
                    same.hasher = std::move(set.hasher);
                }
                next.push_back(std::move(same));
            }
        }
        sets = std::move(next);
        if (sets.empty() || isLast)
            break;
    }

    if (unreadable)
        for (const Member& member : members)
            if (!member.alive)
                unreadable->push_back(member.file);
    std::vector<std::vector<TWFileIndex>> result;
    for (Set& set : sets) {
        if (!living(set))
            continue;
        std::vector<TWFileIndex> identical;
        for (std::uint32_t m : set)
            identical.push_back(members[m].file);
        result.push_back(std::move(identical));
        if (setDigests)
            setDigests->push_back(set.hasher->digest());
    }
    return result;
}

std::optional<TWStrongDigest>
TWContentsReading::wholeDigest(TWFileIndex file, TWEdgesDigest* edges,
                               const std::function<bool()>& keepGoing,
                               std::atomic<std::uint64_t>& bytesRead) {
    const TWFileVersion version = table_.version(file);
    bool mayHaveHoles = true;
    TWFileDescriptor fd = openRecordedFile(file, &mayHaveHoles);
    if (!fd)
        return std::nullopt;
    if (!firstPiece_) {
        firstPiece_.reset(new std::uint8_t[kPieceBytes]);
        otherPiece_.reset(new std::uint8_t[kPieceBytes]);
    }
    const std::uint64_t size = version.size;
    if (size > kPieceBytes)
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    strong_.reset();
    for (std::uint64_t offset = 0; offset < size; offset += kPieceBytes) {
        if (keepGoing && !keepGoing())
            return std::nullopt;
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, size - offset));
        // A hole is hashed as the zeros it reads as, without reading it.
        if (mayHaveHoles && isHole(fd.get(), offset, length)) {
            strong_.update({zeroPiece(), length});
            continue;
        }
        if (!readExactlyAt(fd.get(), firstPiece_.get(), length, offset))
            return std::nullopt;
        bytesRead.fetch_add(length, std::memory_order_relaxed);
        bytesReadSoFar_ += length;
        strong_.update({firstPiece_.get(), length});
    }
    const TWStrongDigest digest = strong_.digest();
    if (edges) {
        if (size <= kEdgeBytes) {
            *edges = TWEdgesDigest::ofWholeFile(digest);
        } else {
            // From the page cache: the file was just read.
            if (!readExactlyAt(fd.get(), edges_.get(), kEdgeBytes, 0) ||
                !readExactlyAt(fd.get(), edges_.get() + kEdgeBytes, kEdgeBytes, size - kEdgeBytes))
                return std::nullopt;
            *edges = TWEdgesDigest::ofEdges(fastDigestOf({edges_.get(), 2 * kEdgeBytes}));
        }
    }
    // After the last byte: a file written to while it was read is not the version hashed.
    if (!isStillVersion(fd.get(), version))
        return std::nullopt;
    return digest;
}

std::optional<TWLinkTarget> TWContentsReading::linkTarget(TWFileIndex file) {
    const TWItemLocation item = folders_.locate(file);
    if (item.directoryFd < 0)
        return std::nullopt;
    const TWFileIdentity identity = table_.identity(file);
    return TWContentsReader::readLinkTarget(item, &identity);
}

std::optional<std::string> TWContentsReading::linkText(TWFileIndex file) {
    const TWItemLocation item = folders_.locate(file);
    if (item.directoryFd < 0)
        return std::nullopt;
    const TWFileIdentity identity = table_.identity(file);
    return TWContentsReader::readLinkText(item, &identity);
}

std::optional<TWStrongDigest> TWContentsReading::packageDigest(TWFileIndex file) {
    const TWItemLocation at = folders_.locate(file);
    if (at.directoryFd < 0)
        return std::nullopt;
    TWFileDescriptor folder(openFolderAt(at.directoryFd, at.name));
    auto seen = TWStatSnapshot::ofDescriptor(folder.get());
    if (!folder || !seen || seen->identity != table_.identity(file))
        return std::nullopt;

    struct Item {
        std::string relativePath;
        std::uint8_t kind = 'f'; // a file, a link ('l') or a folder ('d')
        TWFileVersion version;   // as listed: an item swapped in since is not read
    };
    std::vector<Item> items;
    std::vector<std::string> folderPaths{std::string()}; // by walk tag: the root is ""
    bool hasSpecialFile = false;
    // A digest of part of a package would make packages alike that differ where it could
    // not look.
    bool missedSomething = false;
    TWWalkOptions options;
    options.missedEntry = [&missedSomething](std::uint32_t) { missedSomething = true; };
    walkOpenFolder(folder.get(), 0, options, [&](const TWWalkEntry& entry) {
        const std::string& parent = folderPaths[entry.folder.tag()];
        std::string relative = TWPathText::join(parent, entry.name);
        if (entry.stat.isDirectory()) {
            // Folders count by their names too: an extra empty folder makes packages differ.
            items.push_back({relative, 'd', entry.stat.version()});
            entry.tagIfEntered = static_cast<std::uint32_t>(folderPaths.size());
            folderPaths.push_back(std::move(relative));
            return TWWalkAction::enter;
        }
        if (!entry.stat.isRegularFile() && !entry.stat.isSymbolicLink()) {
            hasSpecialFile = true;
            return TWWalkAction::stop;
        }
        items.push_back({std::move(relative),
                         static_cast<std::uint8_t>(entry.stat.isSymbolicLink() ? 'l' : 'f'),
                         entry.stat.version()});
        return TWWalkAction::skip;
    });
    if (hasSpecialFile || missedSomething)
        return std::nullopt;
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.relativePath < b.relativePath; });

    // Each item is framed by its kind and lengths, so no two different packages give the
    // same stream of bytes.
    strong_.reset();
    if (!firstPiece_) {
        firstPiece_.reset(new std::uint8_t[kPieceBytes]);
        otherPiece_.reset(new std::uint8_t[kPieceBytes]);
    }
    for (const Item& item : items) {
        const TWItemLocation location{folder.get(), item.relativePath.c_str()};
        strong_.update({&item.kind, 1});
        strong_.updateWithLength(item.relativePath.size());
        strong_.update({reinterpret_cast<const std::uint8_t*>(item.relativePath.data()),
                        item.relativePath.size()});
        if (item.kind == 'd')
            continue;
        if (item.kind == 'l') {
            auto text = TWContentsReader::readLinkText(location, &item.version.identity);
            if (!text)
                return std::nullopt;
            strong_.updateWithLength(text->size());
            strong_.update({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()});
            continue;
        }
        TWFileDescriptor fd = openRegularFileVersion(location, item.version);
        if (!fd)
            return std::nullopt;
        strong_.updateWithLength(item.version.size);
        for (std::uint64_t offset = 0; offset < item.version.size; offset += kPieceBytes) {
            const auto length = static_cast<std::size_t>(
                std::min<std::uint64_t>(kPieceBytes, item.version.size - offset));
            if (!readExactlyAt(fd.get(), firstPiece_.get(), length, offset))
                return std::nullopt;
            strong_.update({firstPiece_.get(), length});
        }
        if (!isStillVersion(fd.get(), item.version))
            return std::nullopt;
    }
    return strong_.digest();
}

std::optional<TWStrongDigest> TWContentsReading::resourceForkDigest(TWFileIndex file) {
    const TWItemLocation item = folders_.locate(file);
    if (item.directoryFd < 0)
        return std::nullopt;
    strong_.reset();
    const bool read = TWMacMetadata::readResourceFork(
        item, TWCompanionHint::unknown,
        [&](std::span<const std::uint8_t> piece) { strong_.update(piece); });
    if (!read)
        return std::nullopt;
    return strong_.digest();
}
