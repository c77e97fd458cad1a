// The rows of the four backed-up tables: read all of them, or replace all of them.
#pragma once

#include <optional>
#include <string_view>

#include "db/connection.h"
#include "db/backup/backup_document.h"
#include "db/lock_refusal_watch.h"

namespace lq::db {

// Every row of students, subjects, cards and attempts, each table in the order SQLite scans it
// (the rows the tests hold the export's text against; the export itself reads them as it writes).
Result<AppBackup> read_backup_tables(Connection& connection);

// Empties attempts, cards, subjects and students (in that order). With a `watch`, a lock of the
// file refused meanwhile fails it with the refusal.
Result<void> empty_backup_tables(Connection& connection, const LockRefusalWatch* watch = nullptr);

// Inserts rows one at a time. Each table's INSERT is prepared once, for its first row, and reset
// between rows: SQLite runs the same statements in the same order as when each is prepared
// afresh, without compiling the same SQL once per row (most of an import's time otherwise).
// With a `watch`, a row during which a lock of the file was refused fails with the refusal.
class BackupRowInserter {
public:
    explicit BackupRowInserter(Connection& connection, const LockRefusalWatch* watch = nullptr)
        : connection_(connection), watch_(watch) {}
    Result<void> insert(const ExportStudent& row);
    Result<void> insert(const ExportSubject& row);
    Result<void> insert(const ExportCard& row);
    Result<void> insert(const ExportAttempt& row);

private:
    template <class Row>
    Result<void> insert_one(std::optional<Statement>& statement, std::string_view sql, const Row& row);

    Connection& connection_;
    const LockRefusalWatch* watch_;
    std::optional<Statement> students_;
    std::optional<Statement> subjects_;
    std::optional<Statement> cards_;
    std::optional<Statement> attempts_;
};

// Empties attempts, cards, subjects and students (in that order) and inserts the backup's rows
// list by list, stopping at the first failing statement (or, with a `watch`, at a refused lock).
// Opens no transaction of its own.
Result<void> replace_backup_tables(Connection& connection, const AppBackup& backup,
                                   const LockRefusalWatch* watch = nullptr);

}  // namespace lq::db
