/*
 * Declares the two attempt operations: one stores an answer's outcome under the next attempt
 * number, and one lists a student's attempts for the progress report.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/dashboard_attempt_row.h"

namespace lq::db {

Result<void> insert_attempt(Connection& connection, const std::string& student_id,
                            const std::string& card_id, bool is_correct);
Result<DashboardAttemptRows> load_dashboard_attempts(
    Connection& connection, const std::string& student_id,
    const std::optional<std::string>& subject_id);

}  // namespace lq::db
