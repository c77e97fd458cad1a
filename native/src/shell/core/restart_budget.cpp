/*
 * Forgets ends at least one period old, counts this one, and allows while fewer than `ends`
 * remain.
 */
#include "shell/core/restart_budget.h"

namespace lq::shell {

bool RestartBudget::allow_after_end(Clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= period_) recent_.pop_front();
    recent_.push_back(now);
    return recent_.size() < ends_;
}

}  // namespace lq::shell
