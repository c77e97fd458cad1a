// The card description that the card commands hand over as JSON text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lq::db {

struct IncomingCard {
    std::string q;
    std::optional<std::string> a;
    std::optional<std::vector<std::string>> choices;
    std::optional<std::string> subject_id;
    std::optional<std::string> student_id;
    bool operator==(const IncomingCard&) const = default;
};

}  // namespace lq::db
