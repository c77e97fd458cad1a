// The parent lock: PIN and security questions in the one `settings` row.
#pragma once

#include <cstdint>
#include <string>

#include "db/connection.h"
#include "db/records/settings_summary.h"

namespace lq::db {

// All three secrets are hashed before anything is written, so a hashing failure leaves the row
// untouched; the write replaces row 1 whole.
Result<void> store_pin_and_questions(Connection& connection, const std::string& pin,
                                     const std::string& question_1, const std::string& answer_1,
                                     const std::string& question_2, const std::string& answer_2);
Result<void> store_pin(Connection& connection, const std::string& pin);
Result<void> store_security_questions(Connection& connection, const std::string& question_1,
                                      const std::string& answer_1, const std::string& question_2,
                                      const std::string& answer_2);
// False when no settings row exists; a matching plain-text PIN is rewritten in hashed form.
Result<bool> check_pin(Connection& connection, const std::string& candidate);
// Question number 1 selects the first answer and any other number the second; the candidate is
// lower-cased first.
Result<bool> check_security_answer(Connection& connection, std::int32_t question_number,
                                   const std::string& candidate);
// With no settings row, gives default values: no PIN and no questions.
Result<SettingsSummary> load_settings_summary(Connection& connection);

}  // namespace lq::db
