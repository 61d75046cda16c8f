/*
 * Lets a test act as the main thread of one search. Worker threads post work into a mutex-guarded
 * queue and, when asked, wait until the test thread has run it; runUntil drains that queue on the
 * test thread. The recording window writes down each call in order, and TWTestSearch joins the
 * controller, this main thread and the window, starting a run and reading its groups back as
 * paths.
 */
#include "support/TWTestSearchHost.h"

#include "engine/TWSearchController.h"

#include <gtest/gtest.h>

#include <algorithm>

void TWTestMainThread::performOnMainThread(std::function<void()> work, bool waitUntilDone) {
    std::unique_lock<std::mutex> guard(mutex_);
    bool done = false;
    // For work that must be waited on, the done flag lives on this caller's stack; the runner sets
    // it under the mutex before notifying, and the wait rechecks it.
    tasks_.push_back({std::move(work), waitUntilDone ? &done : nullptr});
    posted_.notify_one();
    if (waitUntilDone)
        finished_.wait(guard, [&] { return done; });
}

bool TWTestMainThread::runUntil(const std::function<bool()>& isDone,
                                std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // isDone is checked before each task, so work still queued when it holds stays for a later
    // call.
    while (!isDone()) {
        std::unique_lock<std::mutex> guard(mutex_);
        if (!posted_.wait_until(guard, deadline, [&] { return !tasks_.empty(); }))
            return false;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // The mutex is released while the work runs, so the work and the worker threads can post
        // more without deadlock.
        guard.unlock();
        task.work();
        guard.lock();
        ++workRun_;
        if (task.done) {
            *task.done = true;
            // All waiters are woken because each waits on its own flag.
            finished_.notify_all();
        }
    }
    return true;
}

void TWRecordingSearchWindow::setStatusFieldText(const TWStatusText& status) {
    statuses.push_back(status);
    if (onStatus)
        onStatus(status);
}

void TWRecordingSearchWindow::setContentsProgress(std::uint64_t read, std::uint64_t toRead) {
    bytesRead = read;
    bytesToRead = toRead;
    contentsProgress.emplace_back(read, toRead);
}

void TWRecordingSearchWindow::itemSkipped(const TWSkippedItem& item) {
    skippedItems.push_back(item);
    events.push_back("skipped");
}

bool TWRecordingSearchWindow::sawFormat(const char* format) const {
    for (const TWStatusText& status : statuses)
        if (status.format == format)
            return true;
    return false;
}

void TWRecordingSearchWindow::setStartStopButtonEnabled(bool enabled) {
    events.push_back(enabled ? "button on" : "button off");
}

void TWRecordingSearchWindow::searchDidStart() {
    ++starts;
    events.push_back("start");
}

void TWRecordingSearchWindow::searchDidEnd() {
    ++ends;
    events.push_back("end");
}

TWTestSearch::TWTestSearch(const std::vector<std::string>& startPaths, const TWSearchParams& params)
    : controller(
          TWSearchController::searchControllerWithStartPaths(startPaths, params, mainThread)) {
    controller->setWindow(&window);
}

TWTestSearch::~TWTestSearch() {
    // A worker still running posts to this main thread and waits; let it end first.
    if (controller->isRunning())
        mainThread.runUntil([&] { return !controller->isRunning(); });
    // The window is detached so that a controller kept alive through another shared pointer no
    // longer reaches it.
    controller->setWindow(nullptr);
}

bool TWTestSearch::run() {
    // Counting the ends from before the start lets the same object run more than once.
    int endsBefore = window.ends;
    controller->startSearch();
    return mainThread.runUntil([&] { return window.ends > endsBefore; });
}

std::vector<std::vector<std::string>> TWTestSearch::groupPaths() const {
    std::vector<std::vector<std::string>> groups;
    for (const auto& group : controller->allGroups()) {
        std::vector<std::string> paths;
        for (const auto& node : group->fsNodes())
            paths.push_back(node->absolutePath());
        groups.push_back(std::move(paths));
    }
    return groups;
}

std::vector<std::vector<std::string>> TWTestSearch::sortedGroupPaths() const {
    auto groups = groupPaths();
    for (auto& paths : groups)
        std::sort(paths.begin(), paths.end());
    std::sort(groups.begin(), groups.end());
    return groups;
}

std::vector<std::vector<std::string>>
TWTestSearch::sortedRelativeGroups(const std::string& root) const {
    std::vector<std::vector<std::string>> groups;
    for (const TWDuplicateGroupRef& group : controller->allGroups()) {
        std::vector<std::string> paths;
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            const std::string path = node->absolutePath();
            // A path outside root fails the test without stopping it; the std::min below keeps
            // substr in range for a path shorter than the root plus its slash.
            EXPECT_EQ(path.compare(0, root.size() + 1, root + "/"), 0)
                << path << " is outside " << root;
            paths.push_back(path.substr(std::min(path.size(), root.size() + 1)) +
                            (node->recordedFolder() ? "/" : ""));
        }
        std::sort(paths.begin(), paths.end());
        groups.push_back(std::move(paths));
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}
