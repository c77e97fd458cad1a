/*
 * Student operations: remove_student also deletes the student's attempts and cards, while
 * remove_all_cards deletes only those two and keeps the student.
 */
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/student_row.h"

namespace lq::db {

Result<std::vector<StudentRow>> load_students(Connection& connection);
Result<std::string> insert_student(Connection& connection, const std::string& display_name,
                                   const std::string& grade_range);
Result<void> rename_student(Connection& connection, const std::string& student_id,
                            const std::string& display_name);
Result<void> remove_student(Connection& connection, const std::string& student_id);
Result<void> remove_all_cards(Connection& connection, const std::string& student_id);

}  // namespace lq::db
