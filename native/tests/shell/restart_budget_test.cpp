// How often an ending page may be brought back: after each end until the given number of ends
// falls within the period, counting only the ends inside the period that closes at each end.
#include "shell/core/restart_budget.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace lq::shell {
namespace {

using std::chrono::seconds;

TEST(RestartBudget, AllowsUntilTheEndsWithinThePeriodReachTheLimit) {
    const struct {
        const char* what;
        std::vector<int> ends_at;  // seconds from the start
        std::vector<bool> allowed;
    } cases[] = {
        {"two ends in a row are brought back", {0, 1}, {true, true}},
        {"the third within the period is not", {0, 1, 2}, {true, true, false}},
        {"ends a full period apart never add up", {0, 60, 120, 180}, {true, true, true, true}},
        {"only the ends inside the period count", {0, 30, 61, 62}, {true, true, true, false}},
        {"an end just inside the period still counts", {0, 1, 59}, {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RestartBudget budget(3, seconds(60));
        const auto start = RestartBudget::Clock::now();
        std::vector<bool> allowed;
        for (int at : c.ends_at) allowed.push_back(budget.allow_after_end(start + seconds(at)));
        EXPECT_EQ(allowed, c.allowed);
    }
}

}  // namespace
}  // namespace lq::shell
