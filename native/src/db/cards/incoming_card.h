// The card description that the card commands hand over as JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/records/fields.h"

namespace lq::db {

// stored_values_of treats an absent `a`, `subject_id` or `student_id` like an empty one, and
// absent `choices` like an empty list.
struct IncomingCard {
    std::string q;
    std::optional<std::string> a;
    std::optional<std::vector<std::string>> choices;
    std::optional<std::string> subject_id;
    std::optional<std::string> student_id;
    // The defaulted equality compares all five members.
    bool operator==(const IncomingCard&) const = default;
};

}  // namespace lq::db

namespace lq::records {

template <>
struct Described<db::IncomingCard> {
    using R = db::IncomingCard;
    static constexpr std::string_view name = "struct IncomingCard";
    // Gives each member's JSON key, in declaration order, to the record machinery used by the
    // strict decoder.
    static constexpr std::tuple fields{
        field<&R::q>("q"),
        field<&R::a>("a"),
        field<&R::choices>("choices"),
        field<&R::subject_id>("subject_id"),
        field<&R::student_id>("student_id"),
    };
};

}  // namespace lq::records
