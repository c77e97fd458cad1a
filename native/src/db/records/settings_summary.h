// Whether a PIN is set, and the two security questions when they are.
#pragma once

#include <optional>
#include <string>

namespace lq::db {

struct SettingsSummary {
    bool is_pin_set = false;
    std::optional<std::string> security_question_1;
    std::optional<std::string> security_question_2;
    bool operator==(const SettingsSummary&) const = default;
};

}  // namespace lq::db
