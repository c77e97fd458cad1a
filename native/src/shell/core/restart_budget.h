// How often something that keeps ending may be started again: at most a number of ends within a
// stretch of time. Past that, starting it again would only loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace lq::shell {

class RestartBudget {
public:
    using Clock = std::chrono::steady_clock;

    // Allows a start again after each end, until `ends` ends have come within `period`.
    RestartBudget(std::size_t ends, Clock::duration period) : ends_(ends), period_(period) {}

    // Counts an end at `now`; true when a start again is still allowed.
    bool allow_after_end(Clock::time_point now);

private:
    std::size_t ends_;
    Clock::duration period_;
    std::deque<Clock::time_point> recent_;  // the ends within the last period, oldest first
};

}  // namespace lq::shell
