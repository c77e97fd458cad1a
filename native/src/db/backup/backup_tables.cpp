#include "db/backup/backup_tables.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "db/execute.h"
#include "db/queries/backup_sql.h"
#include "db/row_reading.h"

namespace lq::db {
namespace {

Result<void> read_row(const Statement& s, ExportStudent& r) {
    return read_columns(s, r.id, r.display_name, r.grade_range);
}

Result<void> read_row(const Statement& s, ExportSubject& r) {
    return read_columns(s, r.id, r.name, r.is_published);
}

Result<void> read_row(const Statement& s, ExportCard& r) {
    return read_columns(s, r.id, r.type, r.question, r.choices, r.accepted_answers, r.source,
                        r.status, r.grade_range, r.difficulty, r.subject_id, r.student_id);
}

Result<void> read_row(const Statement& s, ExportAttempt& r) {
    return read_columns(s, r.id, r.student_id, r.card_id, r.submitted_answer, r.is_correct,
                        r.attempt_number, r.attempted_at);
}

// Reads every row of one SELECT into `rows`, stopping at the first failure.
template <class Row>
Result<void> read_all(Connection& connection, std::string_view sql, std::vector<Row>& rows) {
    auto statement = connection.prepare(sql);
    if (!statement) return unexpected(std::move(statement).error());
    auto read = for_each_row(*statement, [&](const Statement& s) -> Result<void> {
        Row row;
        auto done = read_row(s, row);
        if (done) rows.push_back(std::move(row));
        return done;
    });
    return read;
}

Result<void> bind_row(Statement& s, const ExportStudent& r) {
    return bind_all_unowned(s, r.id, r.display_name, r.grade_range);
}

Result<void> bind_row(Statement& s, const ExportSubject& r) {
    return bind_all_unowned(s, r.id, r.name, r.is_published);
}

Result<void> bind_row(Statement& s, const ExportCard& r) {
    return bind_all_unowned(s, r.id, r.type, r.question, r.choices, r.accepted_answers, r.source, r.status,
                    r.grade_range, r.difficulty, r.subject_id, r.student_id);
}

Result<void> bind_row(Statement& s, const ExportAttempt& r) {
    return bind_all_unowned(s, r.id, r.student_id, r.card_id, r.submitted_answer, r.is_correct,
                    r.attempt_number, r.attempted_at);
}

// Steps a bound INSERT to its end and makes it ready for the next row.
Result<void> run_and_reset(Statement& statement) {
    if (auto done = step_to_end(statement); !done) return done;
    return statement.reset_and_clear_bindings();
}

// Fails with the refusal once `watch` has seen a lock of the file refused.
Result<void> unless_refused(const LockRefusalWatch* watch) {
    if (watch != nullptr && watch->refused()) return unexpected(LockRefusalWatch::refusal());
    return {};
}

template <class Row>
Result<void> insert_all(BackupRowInserter& inserter, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        if (auto done = inserter.insert(row); !done) return done;
    }
    return {};
}

}  // namespace

Result<AppBackup> read_backup_tables(Connection& connection) {
    AppBackup backup;
    Result<void> done = read_all(connection, sql::kExportStudents, backup.students);
    if (done) done = read_all(connection, sql::kExportSubjects, backup.subjects);
    if (done) done = read_all(connection, sql::kExportCards, backup.cards);
    if (done) done = read_all(connection, sql::kExportAttempts, backup.attempts);
    if (!done) return unexpected(std::move(done).error());
    return backup;
}

template <class Row>
Result<void> BackupRowInserter::insert_one(std::optional<Statement>& statement, std::string_view sql,
                                           const Row& row) {
    if (!statement) {
        auto prepared = connection_.prepare(sql);
        if (!prepared) return unexpected(std::move(prepared).error());
        statement.emplace(std::move(prepared).value());
    }
    if (auto bound = bind_row(*statement, row); !bound) return bound;
    if (auto done = run_and_reset(*statement); !done) return done;
    return unless_refused(watch_);
}

Result<void> BackupRowInserter::insert(const ExportStudent& row) {
    return insert_one(students_, sql::kImportStudent, row);
}

Result<void> BackupRowInserter::insert(const ExportSubject& row) {
    return insert_one(subjects_, sql::kImportSubject, row);
}

Result<void> BackupRowInserter::insert(const ExportCard& row) {
    return insert_one(cards_, sql::kImportCard, row);
}

Result<void> BackupRowInserter::insert(const ExportAttempt& row) {
    return insert_one(attempts_, sql::kImportAttempt, row);
}

Result<void> empty_backup_tables(Connection& connection, const LockRefusalWatch* watch) {
    for (std::string_view statement : sql::kEmptyBackupTables) {
        auto emptied = execute(connection, statement);
        if (emptied) emptied = unless_refused(watch);
        if (!emptied) return emptied;
    }
    return {};
}

Result<void> replace_backup_tables(Connection& connection, const AppBackup& backup,
                                   const LockRefusalWatch* watch) {
    if (auto emptied = empty_backup_tables(connection, watch); !emptied) return emptied;
    BackupRowInserter inserter(connection, watch);
    Result<void> done = insert_all(inserter, backup.students);
    if (done) done = insert_all(inserter, backup.subjects);
    if (done) done = insert_all(inserter, backup.cards);
    if (done) done = insert_all(inserter, backup.attempts);
    return done;
}

}  // namespace lq::db
