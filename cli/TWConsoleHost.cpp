/*
 * Provides the command line's main-thread loop and its search window. Worker threads post work
 * into a mutex-guarded queue, and runUntil runs that work on the main thread. The window turns
 * status, progress and skipped items into one in-place progress line plus warning lines. After
 * searchDidEnd, the next status text is printed as the final line along with the count of
 * unreadable items.
 */
#include "cli/TWConsoleHost.h"

#include "model/TWSizeText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

void TWConsoleMainThread::performOnMainThread(std::function<void()> work, bool waitUntilDone) {
    std::unique_lock<std::mutex> guard(mutex_);
    bool done = false;
    // done lives on the caller's stack. A waiting caller stays blocked until it is set, so the
    // pointer stays valid; a caller that does not wait passes null, so nothing writes to its frame
    // after it returns.
    tasks_.push_back({std::move(work), waitUntilDone ? &done : nullptr});
    posted_.notify_one();
    if (waitUntilDone)
        finished_.wait(guard, [&] { return done; });
}

void TWConsoleMainThread::runUntil(const std::function<bool()>& isDone) {
    // isDone is checked only between tasks, and the wait blocks until something is posted, so
    // runUntil returns only after a task has run and isDone then holds.
    while (!isDone()) {
        std::unique_lock<std::mutex> guard(mutex_);
        posted_.wait(guard, [&] { return !tasks_.empty(); });
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // The lock is released while the work runs so that workers can keep posting, and so that
        // work which posts further tasks does not block on the mutex.
        guard.unlock();
        task.work();
        if (task.done) {
            guard.lock();
            *task.done = true;
            finished_.notify_all();
        }
    }
}

void TWConsoleSearchWindow::setStatusFieldText(const TWStatusText& status) {
    if (ended_) {
        // The in-place progress line is erased first, so the final status starts on a clean line.
        // For example, 3 skipped items add " 3 items could not be read."
        if (progressShown_)
            std::fputs("\r\033[K", out_);
        progressShown_ = false;
        std::string line = status.text();
        if (skipped_ == 1)
            line += " 1 item could not be read.";
        else if (skipped_ > 1)
            line += " " + std::to_string(skipped_) + " items could not be read.";
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
        return;
    }
    status_ = status.text();
    showProgressLine();
}

void TWConsoleSearchWindow::setContentsProgress(std::uint64_t bytesRead,
                                                std::uint64_t bytesToRead) {
    bytesRead_ = bytesRead;
    bytesToRead_ = bytesToRead;
    if (!ended_ && !status_.empty())
        showProgressLine();
}

void TWConsoleSearchWindow::itemSkipped(const TWSkippedItem& item) {
    ++skipped_;
    // The warning needs a fresh line of its own, so the progress line is cleared, the warning
    // printed, and the progress line drawn again below it.
    if (progressShown_)
        std::fputs("\r\033[K", out_);
    progressShown_ = false;
    std::fprintf(out_, "twinfind: cannot read %s: %s\n", item.path.c_str(),
                 item.reasonText().c_str());
    if (!ended_ && !status_.empty())
        showProgressLine();
    std::fflush(out_);
}

void TWConsoleSearchWindow::showProgressLine() {
    if (!showProgress_)
        return;
    std::string line = status_;
    if (bytesToRead_ > 0) {
        // Clamping keeps the share at or below 100%. For example, 1.2e9 of 3.4e9 bytes gives
        // 1.2e11 / 3.4e9 = 35%.
        std::uint64_t read = std::min(bytesRead_, bytesToRead_);
        line += "   " + stringForFileSize(read) + " of " + stringForFileSize(bytesToRead_) + " (" +
                std::to_string(read * 100 / bytesToRead_) + "%)";
    }
    if (int width = columns(); width > 1 && line.size() >= static_cast<std::size_t>(width)) {
        // One column short of the width, and never in the middle of a UTF-8 sequence.
        std::size_t cut = static_cast<std::size_t>(width - 1);
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence. Stepping back to the lead byte and
        // cutting there drops the whole character.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.resize(cut);
    }
    std::fprintf(out_, "\r\033[K%s", line.c_str());
    progressShown_ = true;
    std::fflush(out_);
}

// A fixed column count from the constructor wins. Otherwise the width is asked of the terminal
// each time, and 0 (not a terminal) means the line is never cut.
int TWConsoleSearchWindow::columns() const {
    if (columns_ > 0)
        return columns_;
    struct winsize size {};
    int fd = ::fileno(out_);
    if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0)
        return size.ws_col;
    return 0;
}

// ended_ is not reset here, only the skip count and byte counters.
void TWConsoleSearchWindow::searchDidStart() {
    skipped_ = 0;
    bytesRead_ = 0;
    bytesToRead_ = 0;
}

void TWConsoleSearchWindow::searchDidEnd() {
    ended_ = true;
}
