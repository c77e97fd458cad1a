/*
 * Student storage: listing sorted by display name, adding under a new UUID v4 id, renaming, and
 * removal. Removal runs remove_all_cards (attempts, then cards) and then deletes the student row,
 * each as its own statement, so a failure partway leaves the earlier deletions done.
 */
#include "db/queries/students.h"

#include "db/column_lists.h"
#include "db/execute.h"
#include "db/queries/students_sql.h"
#include "db/row_reading.h"
#include "common/crypto/uuid.h"

namespace lq::db {

static_assert(selects<StudentRow>(sql::kListStudents));

Result<std::vector<StudentRow>> load_students(Connection& connection) {
    auto statement = connection.prepare(sql::kListStudents);
    if (!statement) return unexpected(std::move(statement).error());
    std::vector<StudentRow> students;
    auto read = read_records(*statement, students, [] { return StudentRow{}; });
    if (!read) return unexpected(std::move(read).error());
    return students;
}

Result<std::string> insert_student(Connection& connection, const std::string& display_name,
                                   const std::string& grade_range) {
    std::string id = crypto::new_uuid_v4();
    auto inserted = execute(connection, sql::kInsertStudent, id, display_name, grade_range);
    if (!inserted) return unexpected(std::move(inserted).error());
    return id;
}

Result<void> rename_student(Connection& connection, const std::string& student_id,
                            const std::string& display_name) {
    return execute(connection, sql::kRenameStudent, display_name, student_id);
}

Result<void> remove_student(Connection& connection, const std::string& student_id) {
    if (auto done = remove_all_cards(connection, student_id); !done) return done;
    return execute(connection, sql::kDeleteStudent, student_id);
}

// Attempts go before cards, so no attempt is left pointing at a deleted card.
Result<void> remove_all_cards(Connection& connection, const std::string& student_id) {
    if (auto done = execute(connection, sql::kDeleteStudentAttempts, student_id); !done) return done;
    return execute(connection, sql::kDeleteStudentCards, student_id);
}

}  // namespace lq::db
