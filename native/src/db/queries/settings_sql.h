// The statements on the one `settings` row: the PIN and the security questions.
#pragma once

#include <string_view>

namespace lq::db::sql {

inline constexpr std::string_view kStorePinAndQuestions =
    "INSERT OR REPLACE INTO settings (id, pin, security_question_1, "
    "security_answer_1, security_question_2, security_answer_2) "
    "VALUES (1, ?1, ?2, ?3, ?4, ?5)";
inline constexpr std::string_view kStoreSecurityQuestions =
    "UPDATE settings SET security_question_1 = ?1, security_answer_1 = ?2, "
    "security_question_2 = ?3, security_answer_2 = ?4 WHERE id = 1";
inline constexpr std::string_view kSettingsSummary =
    "SELECT pin, security_question_1, security_question_2 FROM settings WHERE id = 1";

// One secret each: read for a check, rewritten in hashed form (the PIN's also by a new PIN).
inline constexpr std::string_view kSelectPin = "SELECT pin FROM settings WHERE id = 1";
inline constexpr std::string_view kUpdatePin = "UPDATE settings SET pin = ?1 WHERE id = 1";
inline constexpr std::string_view kSelectAnswer1 =
    "SELECT security_answer_1 FROM settings WHERE id = 1";
inline constexpr std::string_view kUpdateAnswer1 =
    "UPDATE settings SET security_answer_1 = ?1 WHERE id = 1";
inline constexpr std::string_view kSelectAnswer2 =
    "SELECT security_answer_2 FROM settings WHERE id = 1";
inline constexpr std::string_view kUpdateAnswer2 =
    "UPDATE settings SET security_answer_2 = ?1 WHERE id = 1";

}  // namespace lq::db::sql
