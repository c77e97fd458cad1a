#include "db/queries/attempts.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "db/execute.h"
#include "common/clock/local_time.h"
#include "db/queries/read_statements.h"

namespace lq::db {
namespace {

constexpr const char* kSubmittedAnswer = "Not tracked yet";

// The highest attempt number stored for the pair, or nothing when there is none yet (MAX gives
// NULL) or the stored maximum is not an integer: numbering then starts at 1. A failure of the
// lookup itself (the database busy past its timeout, a read error) is the operation's error:
// numbering on without knowing the highest number would store a wrong one.
Result<std::optional<std::int64_t>> highest_attempt_number(Connection& connection,
                                                           const std::string& student_id,
                                                           const std::string& card_id) {
    auto statement = prepare_bound(
        connection, "SELECT MAX(attempt_number) FROM attempts WHERE student_id = ?1 AND card_id = ?2",
        student_id, card_id);
    if (!statement) return unexpected(std::move(statement).error());
    auto row = statement->step();
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return std::optional<std::int64_t>();
    auto highest = statement->column_int64(0);
    if (!highest) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(*highest);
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
    return execute(connection,
                   "INSERT INTO attempts (student_id, card_id, submitted_answer, is_correct, "
                   "attempt_number, attempted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   student_id, card_id, kSubmittedAnswer, std::int64_t{is_correct ? 1 : 0},
                   attempt_number, clock::local_timestamp_now());
}

Result<std::vector<DashboardAttemptRow>> load_dashboard_attempts(
    Connection& connection, const std::string& student_id,
    const std::optional<std::string>& subject_id) {
    auto statement = prepare_bound(connection, kReportAttemptsSql, student_id, subject_id);
    if (!statement) return unexpected(std::move(statement).error());
    std::vector<DashboardAttemptRow> attempts;
    for (;;) {
        auto row = statement->step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return attempts;
        auto id = statement->column_int64(0);
        if (!id) return unexpected(std::move(id).error());
        auto card_id = statement->column_text(1);
        if (!card_id) return unexpected(std::move(card_id).error());
        auto is_correct = statement->column_bool(2);
        if (!is_correct) return unexpected(std::move(is_correct).error());
        auto submitted_answer = statement->column_text(3);
        if (!submitted_answer) return unexpected(std::move(submitted_answer).error());
        auto attempted_at = statement->column_text(4);
        if (!attempted_at) return unexpected(std::move(attempted_at).error());
        auto question = statement->column_optional_text(5);
        if (!question) return unexpected(std::move(question).error());
        attempts.push_back({*id, std::move(*card_id), *is_correct, std::move(*submitted_answer),
                            std::move(*attempted_at), std::move(*question)});
    }
}

}  // namespace lq::db
