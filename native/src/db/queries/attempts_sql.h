// The statements of the attempt operations and of the progress report's attempt list.
#pragma once

#include <string_view>

namespace lq::db::sql {

// MAX gives a single row holding NULL when the pair has no attempts yet.
inline constexpr std::string_view kHighestAttemptNumber =
    "SELECT MAX(attempt_number) FROM attempts WHERE student_id = ?1 AND card_id = ?2";
// ?3 and ?6 are supplied by the caller, not taken from the column defaults.
inline constexpr std::string_view kInsertAttempt =
    "INSERT INTO attempts (student_id, card_id, submitted_answer, is_correct, "
    "attempt_number, attempted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// A NULL ?2 keeps attempts of every subject. The LEFT JOIN keeps attempts whose card is gone, with
// a NULL question, unless a subject is given. Rows come newest first.
inline constexpr std::string_view kReportAttempts =
    "SELECT a.id, a.card_id, a.is_correct, a.submitted_answer, a.attempted_at, c.question \n"
    "FROM attempts a \n"
    "LEFT JOIN cards c ON a.card_id = c.id \n"
    "WHERE a.student_id = ?1 \n"
    "AND (?2 IS NULL OR c.subject_id = ?2)\n"
    "ORDER BY a.attempted_at DESC";

}  // namespace lq::db::sql
