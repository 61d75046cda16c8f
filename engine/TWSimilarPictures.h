#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWContentsStages.h"
#include "engine/TWKnownDigests.h"
#include "model/TWFileTable.h"
#include "model/TWPictureFacts.h"
#include "model/TWPictureFingerprint.h"

#include <string>
#include <vector>

// The similar-pictures stage of a search: the candidate groups (the walk's, or the contents
// pass's) hold files that agree on every other criterion; this stage fingerprints each of them
// (TWPictureFingerprint) and splits each candidate group into groups of similar pictures
// (groupSimilarPictures), so that pictures of different candidate groups never meet. In each
// group, members of one size that hold the same bytes are found by the contents stages and
// marked (TWPictureFacts::identicalSet).
//
// Fingerprints are decoded on the reader threads (TWReadScheduler), each file opened at the
// version the walk saw and checked again after decoding; a fingerprint the digest cache kept
// for the same version is used instead, and what is decoded is told to the known digests so
// that the cache keeps it. A file that cannot be decoded is named in the result and left out;
// one that cannot be opened or has changed since the walk is left out silently, as the
// contents pass does.
//
// Runs on the search's worker thread; `checkpoint` keeps the progress line and the stop flag
// to their pace. A stop ends the stage with the groups it has made whole.
class TWSimilarPictures {
public:
    struct Group {
        std::vector<TWFileIndex> files;    // the first picture first
        std::vector<TWPictureFacts> facts; // beside them
    };
    struct Undecodable {
        TWFileIndex file;
        std::string reason; // English, short
    };
    struct Result {
        std::vector<Group> groups;
        std::vector<Undecodable> undecodable; // by file
        std::uint64_t decoded = 0;            // fingerprints decoded in this run
        std::uint64_t fromCache = 0;          // fingerprints the cache knew
    };

    TWSimilarPictures(const TWFileTable& table, TWPictureSimilarity level,
                      const TWContentsPassOptions& options, TWContentsProgress& progress,
                      TWContentsStages::Checkpoint checkpoint, TWKnownDigests* known = nullptr);

    Result group(const TWCandidateGroups& candidates);

private:
    // Marks members of each group that hold the same bytes as others of the group.
    void markIdentical(std::vector<Group>& groups, TWReadScheduler& scheduler);

    const TWFileTable& table_;
    TWPictureSimilarity level_;
    TWContentsPassOptions options_;
    TWContentsProgress& progress_;
    TWContentsStages::Checkpoint checkpoint_;
    TWKnownDigests* known_;
};
