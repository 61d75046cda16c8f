/*
 * Produces whole and edges digests for every regular file of the table. run() lists the regular
 * files, plans the bytes of those not fully cached, and runs one scheduler job per file on the
 * reader threads; each job either checks a cached entry still matches the file or reads the file
 * whole and tells the known digests. The results are then collected in file order, and files tried
 * without a digest are kept as unreadable.
 */
#include "engine/TWIndexPass.h"

#include "engine/TWReadScheduler.h"

TWIndexPass::TWIndexPass(const TWFileTable& table, const TWContentsPassOptions& options,
                         TWKnownDigests& known, TWContentsProgress& progress,
                         TWContentsStages::Checkpoint checkpoint)
    : table_(table), options_(options), known_(known), progress_(progress),
      checkpoint_(std::move(checkpoint)) {}

TWIndexPass::Digests TWIndexPass::run(bool& complete) {
    std::vector<TWFileIndex> files;
    // Indices rise, so the result comes out ordered by file.
    for (std::size_t file = 0; file < table_.fileCount(); ++file)
        if (table_.file(static_cast<TWFileIndex>(file)).kind == TWItemKind::regularFile)
            files.push_back(static_cast<TWFileIndex>(file));
    progress_.candidates += files.size();

    // A file whose digests the cache knows is only checked to be still the version they stand
    // for; the others are read whole.
    std::vector<std::optional<TWKnownDigests::Known>> digests(files.size());
    std::vector<TWReadScheduler::Job> jobs;
    jobs.reserve(files.size());
    std::uint64_t planned = 0;
    for (std::size_t position = 0; position < files.size(); ++position) {
        auto cached = known_.find(files[position]);
        // An entry is taken only with both digests; else the file's size is planned, e.g. sizes
        // 10, 20 and 30 with only the second fully cached plan 40 bytes.
        if (cached && cached->whole && cached->edges)
            digests[position] = cached;
        else
            planned += table_.file(files[position]).size;
        // Cached files get jobs too, for their unchanged check; the job's number is the position
        // in `files`, `digests` and `tried`.
        jobs.push_back({static_cast<std::uint32_t>(position), files[position]});
    }
    progress_.bytesToRead.fetch_add(planned, std::memory_order_relaxed);

    // Whether each file's turn came before a stop: only those are known to be unreadable.
    std::vector<std::uint8_t> tried(files.size(), 0);
    TWReadScheduler scheduler(options_, table_);
    complete = scheduler.run(
        jobs,
        [&](std::uint32_t position, TWContentsReading& reading) {
            const TWFileIndex file = files[position];
            if (digests[position]) {
                // A changed file loses its cached digests and, being tried, is reported unreadable
                // below.
                if (!reading.isUnchanged(file))
                    digests[position].reset();
                tried[position] = 1;
                progress_.settled.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            TWEdgesDigest edges{};
            auto keepGoing = [&scheduler] { return !scheduler.cancelled(); };
            // The whole read also fills `edges` and adds to `bytesRead`; `keepGoing` ends a long
            // read once the scheduler is cancelled.
            if (auto whole = reading.wholeDigest(file, &edges, keepGoing, progress_.bytesRead)) {
                digests[position] = TWKnownDigests::Known{edges, whole, std::nullopt};
                known_.noteEdges(file, edges);
                known_.noteWhole(file, *whole);
            }
            // A read that failed because of a cancel is not marked tried, so it is not reported
            // unreadable.
            tried[position] = !scheduler.cancelled();
            progress_.settled.fetch_add(1, std::memory_order_relaxed);
        },
        checkpoint_);

    Digests result;
    unreadable_.clear();
    for (std::size_t position = 0; position < files.size(); ++position) {
        // Files without a whole digest that were never tried are left out of both lists.
        if (digests[position] && digests[position]->whole)
            result.emplace_back(files[position], *digests[position]);
        else if (tried[position])
            unreadable_.push_back(files[position]);
    }
    return result;
}
