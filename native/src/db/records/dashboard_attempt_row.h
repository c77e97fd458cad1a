// One attempt as the dashboard lists it, with its card's question while the card exists. A
// report holds a hundred thousand of them: their texts live in the arena of the list that holds
// them (see ArenaList).
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>

#include "common/memory/arena_list.h"

namespace lq::db {

struct DashboardAttemptRow {
    std::int64_t id = 0;
    std::pmr::string card_id;
    bool is_correct = false;
    std::pmr::string submitted_answer;
    std::pmr::string attempted_at;
    std::optional<std::pmr::string> question;
    bool operator==(const DashboardAttemptRow&) const = default;
};

using DashboardAttemptRows = memory::ArenaList<DashboardAttemptRow>;

}  // namespace lq::db
