#pragma once

#include "engine/TWMainThread.h"
#include "engine/TWSearchWindow.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// The command line's main thread: work posted by a search's worker waits in a queue until
// the main thread runs it in runUntilEnded().
class TWConsoleMainThread final : public TWMainThread {
public:
    void performOnMainThread(std::function<void()> work, bool waitUntilDone) override;
    // Runs posted work until `isDone` says so after some work has run.
    void runUntil(const std::function<bool()>& isDone);

private:
    struct Task {
        std::function<void()> work;
        bool* done = nullptr; // set under the mutex when a waiting caller may go on
    };
    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable finished_;
    std::deque<Task> tasks_;
};

// The "window" of a search on the command line: progress on standard error when it is a
// terminal, a warning for each item the search could not read ("twinfind: cannot read PATH:
// REASON"), and the closing status line always, with the number of items not read.
//
// Progress is one line, rewritten in place: the search's last status line and, once the
// contents pass has told its bytes, how many of them it has read and what share that is
// ("...checking file 120 of 4000   1.20gb of 3.40gb (35%)"). The line is cut to the
// terminal's width, so that it never wraps and can always be rewritten.
class TWConsoleSearchWindow final : public TWSearchWindow {
public:
    // `columns` 0: the width of the terminal that `out` writes to, asked at each line.
    explicit TWConsoleSearchWindow(std::FILE* out, bool showProgress, int columns = 0)
        : out_(out), showProgress_(showProgress), columns_(columns) {}

    void setStatusFieldText(const TWStatusText& status) override;
    void setStartStopButtonEnabled(bool) override {}
    void searchDidStart() override;
    void searchDidEnd() override;
    void setContentsProgress(std::uint64_t bytesRead, std::uint64_t bytesToRead) override;
    void itemSkipped(const TWSkippedItem& item) override;

    bool hasEnded() const { return ended_; }

private:
    void showProgressLine();
    int columns() const;

    std::FILE* out_;
    bool showProgress_;
    int columns_;
    std::string status_;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t bytesToRead_ = 0;
    bool progressShown_ = false;
    std::uint64_t skipped_ = 0;
    bool ended_ = false;
};
