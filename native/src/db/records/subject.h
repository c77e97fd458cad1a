// One subject as the subject list returns it.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "common/records/fields.h"

namespace lq::db {

// The order of `fields` below is the column order read_record fills: id, name, then is_published.
struct Subject {
    std::string id;
    std::string name;
    // Starts false, so a default-made Subject is unpublished. When read from a row, any INTEGER
    // other than 0 makes it true.
    bool is_published = false;
    bool operator==(const Subject&) const = default;
};

}  // namespace lq::db

namespace lq::records {

template <>
struct Described<db::Subject> {
    using R = db::Subject;
    static constexpr std::string_view name = "Subject";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::name>("name"),
        field<&R::is_published>("is_published"),
    };
};

}  // namespace lq::records
