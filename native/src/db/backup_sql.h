// The SQL texts of the backup: each of the four tables read in full, and one row inserted.
#pragma once

#include <string_view>

namespace lq::db {

// Each SELECT names its columns in the order that the row reader of backup_tables.cpp takes them
// by index, and has no ORDER BY.
inline constexpr std::string_view kSelectStudents = "SELECT id, display_name, grade_range FROM students";
inline constexpr std::string_view kSelectSubjects = "SELECT id, name, is_published FROM subjects";
inline constexpr std::string_view kSelectCards =
    "SELECT id, type, question, choices, accepted_answers, source, status, grade_range, "
    "difficulty, subject_id, student_id FROM cards";
inline constexpr std::string_view kSelectAttempts =
    "SELECT id, student_id, card_id, submitted_answer, is_correct, attempt_number, attempted_at "
    "FROM attempts";

// Each INSERT numbers its parameters in the order of its column list, which is the order that
// bind_all binds a row's fields as ?1, ?2, and so on.
inline constexpr std::string_view kInsertStudent =
    "INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?2, ?3)";
inline constexpr std::string_view kInsertSubject =
    "INSERT INTO subjects (id, name, is_published) VALUES (?1, ?2, ?3)";
// The eleven parameters match the eleven columns of kSelectCards, in the same order.
inline constexpr std::string_view kInsertCard =
    "INSERT INTO cards (id, type, question, choices, accepted_answers, source, status, "
    "grade_range, difficulty, subject_id, student_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
    "?9, ?10, ?11)";
// The id is inserted as given, so a restored attempt keeps its original id.
inline constexpr std::string_view kInsertAttempt =
    "INSERT INTO attempts (id, student_id, card_id, submitted_answer, is_correct, "
    "attempt_number, attempted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

}  // namespace lq::db
