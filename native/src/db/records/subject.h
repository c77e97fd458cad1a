// One subject as the subject list returns it.
#pragma once

#include <string>

namespace lq::db {

struct Subject {
    std::string id;
    std::string name;
    bool is_published = false;
    bool operator==(const Subject&) const = default;
};

}  // namespace lq::db
