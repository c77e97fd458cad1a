// A card list's row as its statement gives it: the stored texts of the choices and accepted
// answers, which become the choices or the answer of a CardRow. Described, so that the
// statement's columns are checked against it at compile time and read by their fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/records/fields.h"

namespace lq::db {

struct StoredCardRow {
    std::string id;
    std::string question;
    std::string choices;
    std::string accepted_answers;
    std::optional<std::string> subject_id;
    std::optional<std::string> student_id;
};

// The same, with the `is_correct` of the student's latest attempt on the card (none when there
// is no attempt), as the parent's card list gives it.
struct StoredCardRowWithLatest : StoredCardRow {
    std::optional<std::int64_t> is_correct;
};

}  // namespace lq::db

namespace lq::records {

template <>
struct Described<db::StoredCardRow> {
    using R = db::StoredCardRow;
    static constexpr std::string_view name = "StoredCardRow";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::question>("question"),
        field<&R::choices>("choices"),
        field<&R::accepted_answers>("accepted_answers"),
        field<&R::subject_id>("subject_id"),
        field<&R::student_id>("student_id"),
    };
};

template <>
struct Described<db::StoredCardRowWithLatest> {
    using R = db::StoredCardRowWithLatest;
    static constexpr std::string_view name = "StoredCardRowWithLatest";
    static constexpr auto fields =
        std::tuple_cat(Described<db::StoredCardRow>::fields, std::tuple{field<&R::is_correct>("is_correct")});
};

}  // namespace lq::records
