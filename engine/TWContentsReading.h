#pragma once

#include "engine/TWEdgesDigest.h"
#include "model/TWContentsDigest.h"
#include "model/TWFileTable.h"
#include "model/TWFolderOpener.h"
#include "platform/TWContentsReader.h"
#include "platform/TWFileDescriptor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reads the recorded files of a search for the contents pass. One belongs to one reader
// thread: it has its own folder opener and buffers, so reading allocates nothing per file.
//
// Every file is opened by name from its folder (never by absolute path), only when it is a
// regular file (O_PATH first, then reopened: a device or FIFO swapped in is never opened for
// reading), and only at the version the walk saw (device, inode, size, modification and change
// times). Reads that take a file's last byte check its version again afterwards, so a file
// written to while it is read never counts as read.
class TWContentsReading {
public:
    // Bytes of each file read at a time when files are compared side by side.
    static constexpr std::size_t kPieceBytes = 256 * 1024;
    // At most this many files of one class are held open at once; beyond it, each piece
    // opens its file again (checking its version each time).
    static constexpr std::size_t kMaxOpenFiles = 64;

    explicit TWContentsReading(const TWFileTable& table);
    TWContentsReading(const TWContentsReading&) = delete;
    TWContentsReading& operator=(const TWContentsReading&) = delete;

    // Opens recorded file `file` for reading, as described above; invalid when it cannot be.
    // `mayHaveHoles`, when given, tells whether the file occupies fewer bytes than its size.
    TWFileDescriptor openRecordedFile(TWFileIndex file, bool* mayHaveHoles = nullptr);
    // Whether the recorded file is still there, a regular file at the version the walk saw.
    bool isUnchanged(TWFileIndex file);

    // The file's edges digest; nothing when it cannot be read or has changed. With
    // `physicalOffset`, also where its first byte lies on its device, where that is told.
    // A file read whole is checked again after its last byte, unless `checkedLater` says the
    // caller checks its version again itself before the digest counts.
    std::optional<TWEdgesDigest> edgesDigest(TWFileIndex file,
                                             std::optional<std::uint64_t>* physicalOffset = nullptr,
                                             bool checkedLater = false);

    // Splits files of one size (larger than kEdgeBytes, agreeing on their edges) into sets
    // of byte-identical files, by reading them side by side, piece by piece: each piece of
    // each file is compared with the same piece of the first file of its set, byte for
    // byte, and files that differ form sets of their own (bucketed by a fast digest of the
    // piece, then compared byte for byte again). Every file is read whole at most once but
    // where a set splits, and two buffers of kPieceBytes serve any number of files. Holes of
    // sparse files are not read: they hold zeros, and two holes are equal. A file
    // that cannot be read to its end, or changes meanwhile, drops out; sets of one are
    // dropped. Empty when `keepGoing` says stop. `bytesRead` counts the bytes read.
    // With `setDigests`, also the strong digest of each set's bytes, in the order of the
    // sets: only the first file of each set is hashed, since the others were found to hold
    // the same bytes piece by piece (a set that splits off takes over the state of the one
    // it leaves at that piece). With `unreadable`, also the files that dropped out because
    // they could not be read or had changed.
    std::vector<std::vector<TWFileIndex>>
    splitByBytes(std::span<const TWFileIndex> files, const std::function<bool()>& keepGoing,
                 std::atomic<std::uint64_t>& bytesRead,
                 std::vector<TWStrongDigest>* setDigests = nullptr,
                 std::vector<TWFileIndex>* unreadable = nullptr);
    // The strong digest of all the file's bytes, read at the version the walk saw; nothing
    // when it cannot be read to its end or changes meanwhile. With `edges`, its edges digest
    // too. `keepGoing` is asked between pieces; `bytesRead` counts the bytes read.
    std::optional<TWStrongDigest> wholeDigest(TWFileIndex file, TWEdgesDigest* edges,
                                              const std::function<bool()>& keepGoing,
                                              std::atomic<std::uint64_t>& bytesRead);

    // What a recorded symbolic link leads to (TWLinkTarget), if it is still that link.
    std::optional<TWLinkTarget> linkTarget(TWFileIndex file);
    // The target text of a recorded symbolic link, if it is still that link.
    std::optional<std::string> linkText(TWFileIndex file);
    // A strong digest of a package: the relative path, kind and contents of every file and
    // link inside, in byte order of the relative paths. Nothing when anything inside cannot
    // be read or is neither a file, a link nor a folder, or the package is not the folder the
    // walk saw.
    std::optional<TWStrongDigest> packageDigest(TWFileIndex file);
    // A strong digest of the file's resource fork; nothing when it cannot be read whole.
    std::optional<TWStrongDigest> resourceForkDigest(TWFileIndex file);

    // The bytes this reader has counted into `bytesRead` by splitByBytes and wholeDigest: what
    // one job read, as the difference before and after it.
    std::uint64_t bytesReadSoFar() const { return bytesReadSoFar_; }

private:
    struct Member;
    // What reading one piece of a file gave: its bytes (in the buffer), a hole of a sparse
    // file (zeros, nothing read), or nothing (unreadable, or changed since the walk).
    enum class Piece { unreadable, bytes, zeros };
    Piece readPiece(Member& member, std::uint64_t offset, std::size_t length, std::uint8_t* into,
                    bool isLast);

    const TWFileTable& table_;
    TWFolderOpener folders_;
    std::unique_ptr<std::uint8_t[]> edges_;      // 2 * kEdgeBytes
    std::unique_ptr<std::uint8_t[]> firstPiece_; // lazily: kPieceBytes each
    std::unique_ptr<std::uint8_t[]> otherPiece_;
    TWStrongHasher strong_;
    std::uint64_t bytesReadSoFar_ = 0;
};
