// One attempt as the dashboard lists it, with its card's question while the card exists. A
// report holds a hundred thousand of them: their texts live in the arena of the list that holds
// them (see ArenaList).
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/memory/arena_list.h"
#include "common/records/fields.h"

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

namespace lq::records {

template <>
struct Described<db::DashboardAttemptRow> {
    using R = db::DashboardAttemptRow;
    static constexpr std::string_view name = "DashboardAttemptRow";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::card_id>("card_id"),
        field<&R::is_correct>("is_correct"),
        field<&R::submitted_answer>("submitted_answer"),
        field<&R::attempted_at>("attempted_at"),
        field<&R::question>("question"),
    };
};

}  // namespace lq::records
