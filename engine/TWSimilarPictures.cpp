#include "engine/TWSimilarPictures.h"

#include "engine/TWPictureGrouping.h"
#include "engine/TWReadScheduler.h"
#include "platform/TWPictureDecoder.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <unordered_map>

namespace {

// Decoding is work for the processor, not the disk: one reader a core, unless asked.
TWContentsPassOptions decodingOptions(TWContentsPassOptions options) {
    if (options.readers == 0)
        options.readers = std::max(1u, std::thread::hardware_concurrency());
    return options;
}

} // namespace

TWSimilarPictures::TWSimilarPictures(const TWFileTable& table, TWPictureSimilarity level,
                                     const TWContentsPassOptions& options,
                                     TWContentsProgress& progress,
                                     TWContentsStages::Checkpoint checkpoint, TWKnownDigests* known)
    : table_(table), level_(level), options_(decodingOptions(options)), progress_(progress),
      checkpoint_(std::move(checkpoint)), known_(known) {}

TWSimilarPictures::Result TWSimilarPictures::group(const TWCandidateGroups& candidates) {
    Result result;
    std::vector<TWFileIndex> files;
    for (const auto& candidate : candidates)
        files.insert(files.end(), candidate.begin(), candidate.end());

    // Fingerprints the cache kept for the version the walk saw; the others are decoded.
    std::vector<std::optional<TWPictureFingerprint>> fingerprints(files.size());
    std::vector<std::string> reasons(files.size());
    std::vector<TWReadScheduler::Job> jobs;
    std::uint64_t planned = 0;
    for (std::size_t position = 0; position < files.size(); ++position) {
        std::optional<TWKnownDigests::Known> known;
        if (known_ && (known = known_->find(files[position])) && known->picture) {
            fingerprints[position] = known->picture;
            ++result.fromCache;
        } else {
            jobs.push_back({static_cast<std::uint32_t>(position), files[position]});
            planned += table_.file(files[position]).size;
        }
    }
    progress_.settled.fetch_add(files.size() - jobs.size(), std::memory_order_relaxed);
    progress_.bytesToRead.fetch_add(planned, std::memory_order_relaxed);

    TWReadScheduler scheduler(options_, table_);
    const bool complete = scheduler.run(
        jobs,
        [&](std::uint32_t position, TWContentsReading& reading) {
            const TWFileIndex file = files[position];
            TWFileDescriptor fd = reading.openRecordedFile(file);
            if (fd) {
                TWPictureDecoding decoding = decodePictureSample(fd.get());
                // A file written to while it was decoded is not the version that was seen.
                if (reading.isUnchanged(file)) {
                    TWPictureFingerprint fingerprint;
                    if (decoding.sample) {
                        fingerprint = TWPictureFingerprint::ofSample(*decoding.sample);
                    } else {
                        reasons[position] = std::move(decoding.error);
                    }
                    fingerprints[position] = fingerprint;
                    if (known_)
                        known_->notePicture(file, fingerprint);
                }
            }
            progress_.settled.fetch_add(1, std::memory_order_relaxed);
            progress_.bytesRead.fetch_add(table_.file(file).size, std::memory_order_relaxed);
        },
        checkpoint_);
    result.decoded = jobs.size();
    if (!complete)
        return result;

    for (std::size_t position = 0; position < files.size(); ++position)
        if (fingerprints[position] && fingerprints[position]->isUndecodable())
            result.undecodable.push_back(
                {files[position], reasons[position]}); // no reason when the cache knew it
    std::sort(result.undecodable.begin(), result.undecodable.end(),
              [](const Undecodable& a, const Undecodable& b) { return a.file < b.file; });

    // Each candidate group on its own: pictures that differ in another criterion never meet.
    std::vector<std::uint64_t> whole;
    std::vector<std::uint64_t> centre;
    std::vector<std::uint64_t> pixels;
    std::vector<std::size_t> positions;
    std::size_t first = 0;
    for (const auto& candidate : candidates) {
        whole.clear();
        centre.clear();
        pixels.clear();
        positions.clear();
        for (std::size_t position = first; position < first + candidate.size(); ++position) {
            const auto& fingerprint = fingerprints[position];
            if (!fingerprint || fingerprint->isUndecodable())
                continue;
            whole.push_back(fingerprint->whole);
            centre.push_back(fingerprint->centre);
            pixels.push_back(fingerprint->pixels());
            positions.push_back(position);
        }
        first += candidate.size();
        for (const TWSimilarPictureGroup& similar :
             groupSimilarPictures({whole, centre, pixels}, level_)) {
            Group& group = result.groups.emplace_back();
            for (const TWSimilarPicture& member : similar) {
                const std::size_t position = positions[member.picture];
                group.files.push_back(files[position]);
                TWPictureFacts facts;
                facts.width = fingerprints[position]->width;
                facts.height = fingerprints[position]->height;
                facts.similarity = static_cast<std::uint8_t>(
                    TWPictureFingerprint::similarityPercent(member.distance));
                group.facts.push_back(facts);
            }
        }
    }
    markIdentical(result.groups, scheduler);
    return result;
}

void TWSimilarPictures::markIdentical(std::vector<Group>& groups, TWReadScheduler& scheduler) {
    // Candidates: the members of one group that share a size (and a fingerprint, which the
    // same bytes always have).
    TWCandidateGroups sameSize;
    std::vector<std::size_t> groupOf;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::unordered_map<std::uint64_t, std::vector<TWFileIndex>> bySize;
        for (TWFileIndex file : groups[g].files)
            bySize[table_.file(file).size].push_back(file);
        for (auto& [size, members] : bySize)
            if (members.size() >= 2) {
                std::sort(members.begin(), members.end());
                sameSize.push_back(std::move(members));
                groupOf.push_back(g);
            }
    }
    if (sameSize.empty())
        return;
    std::unordered_map<TWFileIndex, std::size_t> candidateGroup;
    for (std::size_t c = 0; c < sameSize.size(); ++c)
        for (TWFileIndex file : sameSize[c])
            candidateGroup.emplace(file, groupOf[c]);
    TWContentsProgress progress;
    TWContentsStages stages(table_, scheduler, progress, checkpoint_, known_);
    TWContentsStages::EdgesResult byEdges = stages.groupByEdges(sameSize, {});
    TWCandidateGroups identical = std::move(byEdges.confirmed);
    for (auto& same : stages.groupByBytes(byEdges.candidates))
        identical.push_back(std::move(same));

    std::vector<std::uint32_t> nextSet(groups.size(), 1);
    for (const auto& same : identical) {
        const std::size_t g = candidateGroup.at(same.front());
        const std::uint32_t set = nextSet[g]++;
        for (TWFileIndex file : same) {
            auto member = std::find(groups[g].files.begin(), groups[g].files.end(), file);
            groups[g]
                .facts[static_cast<std::size_t>(member - groups[g].files.begin())]
                .identicalSet = set;
        }
    }
}
