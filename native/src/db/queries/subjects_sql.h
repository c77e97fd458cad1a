// The statements of the subject operations (and of the command layer's published flag).
#pragma once

#include <string_view>

namespace lq::db::sql {

inline constexpr std::string_view kListSubjects =
    "SELECT id, name, is_published FROM subjects ORDER BY name ASC";
inline constexpr std::string_view kInsertSubject = "INSERT INTO subjects (id, name) VALUES (?1, ?2)";
inline constexpr std::string_view kRenameSubject = "UPDATE subjects SET name = ?1 WHERE id = ?2";
inline constexpr std::string_view kDetachSubjectCards =
    "UPDATE cards SET subject_id = NULL WHERE subject_id = ?1";
inline constexpr std::string_view kDeleteSubject = "DELETE FROM subjects WHERE id = ?1";
inline constexpr std::string_view kSetSubjectPublished =
    "UPDATE subjects SET is_published = ?1 WHERE id = ?2";

}  // namespace lq::db::sql
