// The statement texts of the card list and of the progress report's attempt list, shared with
// the benchmarks that time the same SQL run directly.
#pragma once

namespace lq::db {

inline constexpr const char* kCardListSql = R"(
        SELECT c.id, c.question, c.choices, c.accepted_answers, c.subject_id, c.student_id, latest_attempt.is_correct
        FROM cards c
        LEFT JOIN (
            SELECT card_id, is_correct
            FROM attempts
            WHERE student_id = ?1 AND id IN (
                SELECT MAX(id) FROM attempts WHERE student_id = ?1 GROUP BY card_id
            )
        ) AS latest_attempt ON c.id = latest_attempt.card_id
        WHERE c.status = 'active' AND c.student_id = ?1
    )";

inline constexpr const char* kReportAttemptsSql =
    "SELECT a.id, a.card_id, a.is_correct, a.submitted_answer, a.attempted_at, c.question \n"
    "FROM attempts a \n"
    "LEFT JOIN cards c ON a.card_id = c.id \n"
    "WHERE a.student_id = ?1 \n"
    "AND (?2 IS NULL OR c.subject_id = ?2)\n"
    "ORDER BY a.attempted_at DESC";

}  // namespace lq::db
