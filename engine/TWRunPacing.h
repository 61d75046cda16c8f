#pragma once

#include <cstdint>
#include <functional>

// The pace of a run's periodic checks (the stop flag and the progress line): the first half a
// second after the run began, then every 12 ticks (120 ms) of processor time, so that a busy
// run reports often enough and an idle one does not spin. One pace for the whole run: a stage
// goes on where the one before left it.
class TWRunPacing {
public:
    using Clock = std::function<std::uint64_t()>; // processor time, 100 ticks a second

    explicit TWRunPacing(Clock clock) : clock_(std::move(clock)), nextCheck_(clock_() + 50) {}

    // Whether a check is due now; when it is, the next one is due 12 ticks later.
    bool isCheckDue() {
        const std::uint64_t now = clock_();
        if (!(nextCheck_ < now))
            return false;
        nextCheck_ = now + 12;
        return true;
    }

private:
    Clock clock_;
    std::uint64_t nextCheck_;
};
