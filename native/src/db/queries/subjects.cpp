#include "db/queries/subjects.h"

#include "db/execute.h"
#include "common/crypto/uuid.h"

namespace lq::db {

Result<std::vector<Subject>> load_subjects(Connection& connection) {
    auto statement =
        connection.prepare("SELECT id, name, is_published FROM subjects ORDER BY name ASC");
    if (!statement) return unexpected(std::move(statement).error());
    std::vector<Subject> subjects;
    for (;;) {
        auto row = statement->step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return subjects;
        auto id = statement->column_text(0);
        if (!id) return unexpected(std::move(id).error());
        auto name = statement->column_text(1);
        if (!name) return unexpected(std::move(name).error());
        auto is_published = statement->column_bool(2);
        if (!is_published) return unexpected(std::move(is_published).error());
        subjects.push_back({std::move(*id), std::move(*name), *is_published});
    }
}

Result<std::string> insert_subject(Connection& connection, const std::string& name) {
    std::string id = crypto::new_uuid_v4();
    auto inserted =
        execute(connection, "INSERT INTO subjects (id, name) VALUES (?1, ?2)", id, name);
    if (!inserted) return unexpected(std::move(inserted).error());
    return id;
}

Result<void> rename_subject(Connection& connection, const std::string& subject_id,
                            const std::string& name) {
    return execute(connection, "UPDATE subjects SET name = ?1 WHERE id = ?2", name, subject_id);
}

Result<void> remove_subject(Connection& connection, const std::string& subject_id) {
    if (auto done = execute(connection, "UPDATE cards SET subject_id = NULL WHERE subject_id = ?1",
                            subject_id);
        !done) {
        return done;
    }
    return execute(connection, "DELETE FROM subjects WHERE id = ?1", subject_id);
}

}  // namespace lq::db
