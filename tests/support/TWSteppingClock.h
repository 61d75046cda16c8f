#pragma once

#include "engine/TWSearchController.h"

#include <atomic>
#include <cstdint>
#include <future>

// A processor clock for a search that moves on by one tick at every reading, starting at
// 1000. Its first reading (at the start of the worker) waits until the test lets it go, so
// that the test can act on the controller while the worker has not yet walked anything.
class TWSteppingClock {
public:
    TWSteppingClock() : released_(gate_.get_future().share()) {}

    TWSearchController::Clock clock() {
        return [this] {
            std::uint64_t reading = 1000 + readings_++;
            if (reading == 1000)
                released_.wait();
            return reading;
        };
    }
    void release() { gate_.set_value(); }

private:
    std::promise<void> gate_;
    std::shared_future<void> released_;
    std::atomic<std::uint64_t> readings_{0};
};
