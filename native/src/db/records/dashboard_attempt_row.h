// One attempt as the dashboard lists it, with its card's question while the card exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lq::db {

struct DashboardAttemptRow {
    std::int64_t id = 0;
    std::string card_id;
    bool is_correct = false;
    std::string submitted_answer;
    std::string attempted_at;
    std::optional<std::string> question;
    bool operator==(const DashboardAttemptRow&) const = default;
};

}  // namespace lq::db
