// The statements of the card storage: writes, deletion, the card list (with the latest
// result of each card) and the study list.
#pragma once

#include <string_view>

namespace lq::db::sql {

inline constexpr std::string_view kInsertCard =
    "INSERT INTO cards (id, type, question, choices, accepted_answers, source, status, "
    "grade_range, difficulty, subject_id, student_id) VALUES (?1, ?2, ?3, ?4, ?5, 'parent', "
    "'active', 'Unassigned', 1, ?6, ?7)";

inline constexpr std::string_view kUpdateCard =
    "UPDATE cards SET type = ?1, question = ?2, choices = ?3, accepted_answers = ?4, "
    "subject_id = ?5 WHERE id = ?6";

inline constexpr std::string_view kDeleteCardAttempts = "DELETE FROM attempts WHERE card_id = ?1";
inline constexpr std::string_view kDeleteCard = "DELETE FROM cards WHERE id = ?1";

// The two lines after SELECT...FROM...JOIN end with one blank each.
inline constexpr std::string_view kStudySession =
    "\n"
    "        SELECT c.id, c.question, c.choices, c.accepted_answers, c.subject_id, c.student_id\n"
    "        FROM cards c\n"
    "        JOIN subjects s ON c.subject_id = s.id\n"
    "        WHERE c.status = 'active' \n"
    "          AND c.student_id = ?1 \n"
    "          AND s.is_published = 1\n"
    "          AND (?2 IS NULL OR c.subject_id = ?2)\n"
    "    ";

// Planned with subquery flattening off (see subquery_flattening.h).
inline constexpr std::string_view kCardList = R"(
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

}  // namespace lq::db::sql
