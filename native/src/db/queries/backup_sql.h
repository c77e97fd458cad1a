// The statements of the backup: the export's four reads, and the import's four DELETEs and four
// INSERTs, one per record (backed_up_tables.h puts each beside its table).
#pragma once

#include <string_view>

namespace lq::db::sql {

// Each export read has no ORDER BY, so rows come in whatever order SQLite returns them; the column
// order matches the placeholders of the matching import INSERT below.
inline constexpr std::string_view kExportStudents =
    "SELECT id, display_name, grade_range FROM students";
inline constexpr std::string_view kExportSubjects = "SELECT id, name, is_published FROM subjects";
// Carries source, status, grade_range and difficulty, which kInsertCard sets to fixed values, so a
// restore brings back the values as stored rather than those defaults.
inline constexpr std::string_view kExportCards =
    "SELECT id, type, question, choices, accepted_answers, source, status, grade_range, "
    "difficulty, subject_id, student_id FROM cards";
inline constexpr std::string_view kExportAttempts =
    "SELECT id, student_id, card_id, submitted_answer, is_correct, attempt_number, attempted_at "
    "FROM attempts";

inline constexpr std::string_view kImportStudent =
    "INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?2, ?3)";
inline constexpr std::string_view kImportSubject =
    "INSERT INTO subjects (id, name, is_published) VALUES (?1, ?2, ?3)";
inline constexpr std::string_view kImportCard =
    "INSERT INTO cards (id, type, question, choices, accepted_answers, source, status, "
    "grade_range, difficulty, subject_id, student_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
    "?9, ?10, ?11)";
// Ids are written as read from the backup, not newly generated as the insert functions of the
// card, student and subject storage do.
inline constexpr std::string_view kImportAttempt =
    "INSERT INTO attempts (id, student_id, card_id, submitted_answer, is_correct, "
    "attempt_number, attempted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// None of the four DELETEs has a WHERE clause: each one empties its whole table.
inline constexpr std::string_view kEmptyStudents = "DELETE FROM students;";
inline constexpr std::string_view kEmptySubjects = "DELETE FROM subjects;";
inline constexpr std::string_view kEmptyCards = "DELETE FROM cards;";
inline constexpr std::string_view kEmptyAttempts = "DELETE FROM attempts;";

}  // namespace lq::db::sql
