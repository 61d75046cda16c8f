// Times the safe open of many small files two ways: one system call at a time, as the contents
// pass does it, and in io_uring batches. Each way reads every regular file of at most 4 KiB
// below TREE the same way: a bare reference (O_PATH, no final link followed) relative to its
// folder, statx of it, the reopen for reading through /proc/self/fd, the read, statx of what
// was read, both closed. The batched way submits each of these steps for BATCH files at once
// (five submissions a batch instead of seven calls a file).
//
//   g++ -O2 -std=c++20 bench/safe_open_batching.cpp -o safe_open_batching -luring
//   ./safe_open_batching TREE [BATCH] [ROUNDS]
//
// Prints, per round and way, the wall and processor time (user and system, all threads,
// io_uring's workers included). Needs liburing (Debian's liburing-dev).
#include <fcntl.h>
#include <ftw.h>
#include <liburing.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct SmallFile {
    std::size_t folder;
    std::string name;
};

std::vector<std::string> folders;
std::vector<SmallFile> files;
std::vector<int> folderFds;
int procFds = -1;
constexpr unsigned kFields = STATX_BASIC_STATS | STATX_BTIME;
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOATIME;

int collect(const char* path, const struct stat* st, int type, FTW*) {
    if (type != FTW_F || !S_ISREG(st->st_mode) || st->st_size == 0 || st->st_size > 4096)
        return 0;
    const std::string whole(path);
    const std::size_t slash = whole.rfind('/');
    const std::string folder = whole.substr(0, slash);
    if (folders.empty() || folders.back() != folder)
        folders.push_back(folder);
    files.push_back({folders.size() - 1, whole.substr(slash + 1)});
    return 0;
}

long oneCallAtATime() {
    static char buffer[4096];
    long bytes = 0;
    for (const SmallFile& file : files) {
        const int reference =
            openat(folderFds[file.folder], file.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct statx seen;
        statx(reference, "", AT_EMPTY_PATH, kFields, &seen);
        const std::string number = std::to_string(reference);
        const int fd = openat(procFds, number.c_str(), kReadFlags);
        bytes += pread(fd, buffer, sizeof buffer, 0);
        statx(fd, "", AT_EMPTY_PATH, kFields, &seen);
        close(fd);
        close(reference);
    }
    return bytes;
}

long inBatches(unsigned batch, unsigned setupFlags) {
    io_uring ring;
    if (int error = io_uring_queue_init(2 * batch + 8, &ring, setupFlags); error < 0) {
        std::fprintf(stderr, "io_uring_queue_init: %d\n", error);
        std::exit(1);
    }
    long bytes = 0;
    std::vector<int> references(batch), fds(batch);
    std::vector<struct statx> seen(batch);
    std::vector<std::string> numbers(batch);
    std::vector<char> buffers(std::size_t{batch} * 4096);
    constexpr std::uint64_t kRead = 1u << 31;
    // Submits what was queued, waits for `count` completions and keeps the results asked for.
    auto complete = [&](unsigned count, std::vector<int>* results) {
        io_uring_submit_and_wait(&ring, count);
        for (unsigned k = 0; k < count; ++k) {
            io_uring_cqe* cqe = nullptr;
            io_uring_wait_cqe(&ring, &cqe);
            if (cqe->user_data & kRead)
                bytes += std::max(cqe->res, 0);
            else if (results)
                (*results)[cqe->user_data] = cqe->res;
            io_uring_cqe_seen(&ring, cqe);
        }
    };
    for (std::size_t start = 0; start < files.size(); start += batch) {
        const auto count =
            static_cast<unsigned>(std::min<std::size_t>(batch, files.size() - start));
        for (unsigned k = 0; k < count; ++k) {
            const SmallFile& file = files[start + k];
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            io_uring_prep_openat(sqe, folderFds[file.folder], file.name.c_str(),
                                 O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
            sqe->user_data = k;
        }
        complete(count, &references);
        for (unsigned k = 0; k < count; ++k) {
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            io_uring_prep_statx(sqe, references[k], "", AT_EMPTY_PATH, kFields, &seen[k]);
            sqe->user_data = k;
        }
        complete(count, nullptr);
        for (unsigned k = 0; k < count; ++k) {
            numbers[k] = std::to_string(references[k]);
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            io_uring_prep_openat(sqe, procFds, numbers[k].c_str(), kReadFlags, 0);
            sqe->user_data = k;
        }
        complete(count, &fds);
        for (unsigned k = 0; k < count; ++k) {
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            io_uring_prep_read(sqe, fds[k], &buffers[std::size_t{k} * 4096], 4096, 0);
            sqe->flags |= IOSQE_IO_LINK; // the statx after the read
            sqe->user_data = kRead | k;
            sqe = io_uring_get_sqe(&ring);
            io_uring_prep_statx(sqe, fds[k], "", AT_EMPTY_PATH, kFields, &seen[k]);
            sqe->user_data = k;
        }
        complete(2 * count, nullptr);
        for (unsigned k = 0; k < count; ++k) {
            io_uring_prep_close(io_uring_get_sqe(&ring), fds[k]);
            io_uring_prep_close(io_uring_get_sqe(&ring), references[k]);
        }
        complete(2 * count, nullptr);
    }
    io_uring_queue_exit(&ring);
    return bytes;
}

double processorSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [BATCH] [ROUNDS]\n", argv[0]);
        return 2;
    }
    const unsigned batch = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 64;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    nftw(argv[1], collect, 64, FTW_PHYS);
    procFds = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& folder : folders)
        folderFds.push_back(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::printf("%zu files of at most 4 KiB in %zu folders, batches of %u\n", files.size(),
                folders.size(), batch);
    struct Way {
        const char* name;
        long (*run)(unsigned);
    };
    const Way ways[] = {
        {"one call at a time", [](unsigned) { return oneCallAtATime(); }},
        {"io_uring", [](unsigned b) { return inBatches(b, 0); }},
        {"io_uring, deferred task work",
         [](unsigned b) {
             return inBatches(b, IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN);
         }},
    };
    for (int round = 0; round < rounds; ++round) {
        for (const Way& way : ways) {
            const double before = processorSeconds();
            const auto start = std::chrono::steady_clock::now();
            const long bytes = way.run(batch);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("round %d  %-30s %.3f s wall  %.3f s CPU  (%ld bytes)\n", round + 1,
                        way.name, wall, processorSeconds() - before, bytes);
        }
    }
}
