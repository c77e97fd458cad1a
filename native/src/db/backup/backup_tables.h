// The rows of the four backed-up tables: read all of them, or replace all of them.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "db/backup/backed_up_tables.h"
#include "db/backup/backup_document.h"
#include "db/connection.h"
#include "db/execute.h"
#include "db/lock_refusal_watch.h"

namespace lq::db {

// Every row of students, subjects, cards and attempts, each table in the order SQLite scans it
// (the rows the tests hold the export's text against; the export itself reads them as it writes).
Result<AppBackup> read_backup_tables(Connection& connection);

// Empties attempts, cards, subjects and students (in that order). With a `watch`, a lock of the
// file refused meanwhile fails it with the refusal.
Result<void> empty_backup_tables(Connection& connection, const LockRefusalWatch* watch = nullptr);

// A table's INSERT, made when the table's first row is inserted.
template <class Row>
using PreparedOnFirstRow = std::optional<Statement>;

// Inserts rows one at a time. Each table's INSERT is prepared once, for its first row, and reset
// between rows: SQLite runs the same statements in the same order as when each is prepared
// afresh, without compiling the same SQL once per row (most of an import's time otherwise).
// With a `watch`, a row during which a lock of the file was refused fails with the refusal.

class BackupRowInserter {
public:
    explicit BackupRowInserter(Connection& connection, const LockRefusalWatch* watch = nullptr)
        : connection_(connection), watch_(watch) {}

    // Inserts a row of any backed-up table with that table's INSERT.
    template <class Row>
    Result<void> insert(const Row& row) {
        auto statement = prepared(table_of<Row>(statements_), kStatementsOf<Row>.insert);
        if (!statement) return unexpected(std::move(statement).error());
        if (auto bound = bind_record<TextBinding::unowned>(**statement, row); !bound) return bound;
        return run_bound(**statement);
    }

private:
    // `statement`, prepared from `sql` when it is not yet.
    Result<Statement*> prepared(std::optional<Statement>& statement, std::string_view sql);
    // Steps a bound INSERT to its end, makes it ready for the next row and checks the watch.
    Result<void> run_bound(Statement& statement);

    Connection& connection_;
    const LockRefusalWatch* watch_;
    PerBackedUpTable<PreparedOnFirstRow> statements_;
};

// Empties attempts, cards, subjects and students (in that order) and inserts the backup's rows
// list by list, stopping at the first failing statement (or, with a `watch`, at a refused lock).
// Opens no transaction of its own.
Result<void> replace_backup_tables(Connection& connection, const AppBackup& backup,
                                   const LockRefusalWatch* watch = nullptr);

}  // namespace lq::db
