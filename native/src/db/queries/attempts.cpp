#include "db/queries/attempts.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "db/column_lists.h"
#include "db/execute.h"
#include "common/clock/local_time.h"
#include "db/queries/attempts_sql.h"
#include "db/row_reading.h"

namespace lq::db {

static_assert(selects<DashboardAttemptRow>(sql::kReportAttempts));

namespace {

constexpr const char* kSubmittedAnswer = "Not tracked yet";

// The highest attempt number stored for the pair, or nothing when there is none yet (MAX gives
// NULL) or the stored maximum is not an integer: numbering then starts at 1. A failure of the
// lookup itself (the database busy past its timeout, a read error) is the operation's error:
// numbering on without knowing the highest number would store a wrong one.
Result<std::optional<std::int64_t>> highest_attempt_number(Connection& connection,
                                                           const std::string& student_id,
                                                           const std::string& card_id) {
    auto statement = prepare_bound(connection, sql::kHighestAttemptNumber, student_id, card_id);
    if (!statement) return unexpected(std::move(statement).error());
    auto row = statement->step();
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return std::optional<std::int64_t>();
    std::int64_t highest = 0;
    if (!read_columns(*statement, highest)) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(highest);
}

}  // namespace

Result<void> insert_attempt(Connection& connection, const std::string& student_id,
                            const std::string& card_id, bool is_correct) {
    auto highest = highest_attempt_number(connection, student_id, card_id);
    if (!highest) return unexpected(std::move(highest).error());
    std::int64_t attempt_number = 1;
    if (*highest && **highest < std::numeric_limits<std::int64_t>::max()) {
        attempt_number = **highest + 1;
    }
    return execute(connection, sql::kInsertAttempt, student_id, card_id, kSubmittedAnswer, std::int64_t{is_correct ? 1 : 0},
                   attempt_number, clock::local_timestamp_now());
}

Result<DashboardAttemptRows> load_dashboard_attempts(
    Connection& connection, const std::string& student_id,
    const std::optional<std::string>& subject_id) {
    auto statement = prepare_bound(connection, sql::kReportAttempts, student_id, subject_id);
    if (!statement) return unexpected(std::move(statement).error());
    DashboardAttemptRows attempts;
    const auto texts = attempts.texts();
    // Every text of a row is read into the list's arena (the question too: it is made present
    // here and reset when the column is NULL).
    auto read = read_records(*statement, attempts.records(), [&] {
        return DashboardAttemptRow{0, std::pmr::string(texts), false, std::pmr::string(texts),
                                   std::pmr::string(texts), std::pmr::string(texts)};
    });
    if (!read) return unexpected(std::move(read).error());
    return attempts;
}

}  // namespace lq::db
