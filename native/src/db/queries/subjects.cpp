/*
 * Subject storage: listing sorted by name, adding under a new UUID v4 id with only the id and name
 * set, renaming, and removal. Removal first sets subject_id to NULL on the subject's cards, so the
 * cards are kept, and then deletes the subject. The two statements run separately, so a failed
 * delete leaves the cards already detached.
 */
#include "db/queries/subjects.h"

#include "db/column_lists.h"
#include "db/execute.h"
#include "db/queries/subjects_sql.h"
#include "db/row_reading.h"
#include "common/crypto/uuid.h"

namespace lq::db {

static_assert(selects<Subject>(sql::kListSubjects));

Result<std::vector<Subject>> load_subjects(Connection& connection) {
    auto statement = connection.prepare(sql::kListSubjects);
    if (!statement) return unexpected(std::move(statement).error());
    std::vector<Subject> subjects;
    auto read = read_records(*statement, subjects, [] { return Subject{}; });
    if (!read) return unexpected(std::move(read).error());
    return subjects;
}

Result<std::string> insert_subject(Connection& connection, const std::string& name) {
    std::string id = crypto::new_uuid_v4();
    auto inserted = execute(connection, sql::kInsertSubject, id, name);
    if (!inserted) return unexpected(std::move(inserted).error());
    return id;
}

Result<void> rename_subject(Connection& connection, const std::string& subject_id,
                            const std::string& name) {
    return execute(connection, sql::kRenameSubject, name, subject_id);
}

Result<void> remove_subject(Connection& connection, const std::string& subject_id) {
    if (auto done = execute(connection, sql::kDetachSubjectCards, subject_id); !done) return done;
    return execute(connection, sql::kDeleteSubject, subject_id);
}

}  // namespace lq::db
