// One student as the student list returns it.
#pragma once

#include <string>

namespace lq::db {

struct StudentRow {
    std::string id;
    std::string display_name;
    std::string grade_range;
    bool operator==(const StudentRow&) const = default;
};

}  // namespace lq::db
