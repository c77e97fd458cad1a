// One student as the student list returns it.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "common/records/fields.h"

namespace lq::db {

// Each column maps to a field in the order `fields` lists them, by read_record's rule of column 0
// into the first field: id from column 0, display_name from 1, grade_range from 2.
struct StudentRow {
    std::string id;
    std::string display_name;
    std::string grade_range;
    // Two rows are equal only when all three strings are equal.
    bool operator==(const StudentRow&) const = default;
};

}  // namespace lq::db

namespace lq::records {

template <>
struct Described<db::StudentRow> {
    using R = db::StudentRow;
    static constexpr std::string_view name = "StudentRow";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::display_name>("display_name"),
        field<&R::grade_range>("grade_range"),
    };
};

}  // namespace lq::records
