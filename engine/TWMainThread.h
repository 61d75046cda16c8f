#pragma once

#include <functional>

// The front end's main thread, as a search's worker reaches it. Lives as long as the process.
class TWMainThread {
public:
    virtual ~TWMainThread() = default;
    // Runs `work` on the main thread; with `waitUntilDone`, returns only once it has run.
    virtual void performOnMainThread(std::function<void()> work, bool waitUntilDone) = 0;
};
