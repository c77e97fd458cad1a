#include "db/queries/students.h"

#include "db/execute.h"
#include "common/crypto/uuid.h"

namespace lq::db {

Result<std::vector<StudentRow>> load_students(Connection& connection) {
    auto statement = connection.prepare(
        "SELECT id, display_name, grade_range FROM students ORDER BY display_name ASC");
    if (!statement) return unexpected(std::move(statement).error());
    std::vector<StudentRow> students;
    for (;;) {
        auto row = statement->step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return students;
        auto id = statement->column_text(0);
        if (!id) return unexpected(std::move(id).error());
        auto display_name = statement->column_text(1);
        if (!display_name) return unexpected(std::move(display_name).error());
        auto grade_range = statement->column_text(2);
        if (!grade_range) return unexpected(std::move(grade_range).error());
        students.push_back({std::move(*id), std::move(*display_name), std::move(*grade_range)});
    }
}

Result<std::string> insert_student(Connection& connection, const std::string& display_name,
                                   const std::string& grade_range) {
    std::string id = crypto::new_uuid_v4();
    auto inserted = execute(connection,
                            "INSERT INTO students (id, display_name, grade_range) "
                            "VALUES (?1, ?2, ?3)",
                            id, display_name, grade_range);
    if (!inserted) return unexpected(std::move(inserted).error());
    return id;
}

Result<void> rename_student(Connection& connection, const std::string& student_id,
                            const std::string& display_name) {
    return execute(connection, "UPDATE students SET display_name = ?1 WHERE id = ?2",
                   display_name, student_id);
}

Result<void> remove_student(Connection& connection, const std::string& student_id) {
    if (auto done = remove_all_cards(connection, student_id); !done) return done;
    return execute(connection, "DELETE FROM students WHERE id = ?1", student_id);
}

Result<void> remove_all_cards(Connection& connection, const std::string& student_id) {
    if (auto done = execute(connection, "DELETE FROM attempts WHERE student_id = ?1", student_id);
        !done) {
        return done;
    }
    return execute(connection, "DELETE FROM cards WHERE student_id = ?1", student_id);
}

}  // namespace lq::db
