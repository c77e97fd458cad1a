// The statements of the student operations (and the command layer's clearing of a
// student's attempts, which runs the same DELETE).
#pragma once

#include <string_view>

namespace lq::db::sql {

inline constexpr std::string_view kListStudents =
    "SELECT id, display_name, grade_range FROM students ORDER BY display_name ASC";
inline constexpr std::string_view kInsertStudent =
    "INSERT INTO students (id, display_name, grade_range) "
    "VALUES (?1, ?2, ?3)";
inline constexpr std::string_view kRenameStudent =
    "UPDATE students SET display_name = ?1 WHERE id = ?2";
inline constexpr std::string_view kDeleteStudent = "DELETE FROM students WHERE id = ?1";
inline constexpr std::string_view kDeleteStudentAttempts =
    "DELETE FROM attempts WHERE student_id = ?1";
inline constexpr std::string_view kDeleteStudentCards = "DELETE FROM cards WHERE student_id = ?1";

}  // namespace lq::db::sql
