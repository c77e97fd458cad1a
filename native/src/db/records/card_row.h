// One card as the card lists return it: choices with the answer starred, or a typed answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lq::db {

struct CardRow {
    std::string id;
    std::string question;
    std::optional<std::vector<std::string>> choices;
    std::optional<std::string> answer;
    std::optional<std::string> subject_id;
    std::optional<std::string> student_id;
    std::optional<bool> last_attempt_correct;
    bool operator==(const CardRow&) const = default;
};

}  // namespace lq::db
