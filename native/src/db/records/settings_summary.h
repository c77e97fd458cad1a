// Whether a PIN is set, and the two security questions when they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/records/fields.h"

namespace lq::db {

struct SettingsSummary {
    bool is_pin_set = false;
    std::optional<std::string> security_question_1;
    std::optional<std::string> security_question_2;
    bool operator==(const SettingsSummary&) const = default;
};

}  // namespace lq::db

namespace lq::records {

template <>
struct Described<db::SettingsSummary> {
    using R = db::SettingsSummary;
    static constexpr std::string_view name = "SettingsSummary";
    static constexpr std::tuple fields{
        field<&R::is_pin_set>("is_pin_set"),
        field<&R::security_question_1>("security_question_1"),
        field<&R::security_question_2>("security_question_2"),
    };
};

}  // namespace lq::records
