/*
 * Moves the rows of the backed-up tables between the database and an AppBackup. Reading runs each
 * table's SELECT in document order and appends every decoded row to that table's list. Replacing
 * runs the emptying DELETEs first, then inserts each list through one BackupRowInserter, which
 * prepares a table's INSERT on its first row and reuses it. Every loop stops at the first failed
 * result, and with a LockRefusalWatch each statement is followed by a check of the watch.
 */
#include "db/backup/backup_tables.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/execute.h"
#include "db/row_reading.h"

namespace lq::db {
namespace {

// Reads every row of one SELECT into `rows`, stopping at the first failure.
template <class Row>
Result<void> read_all(Connection& connection, std::string_view sql, std::vector<Row>& rows) {
    auto statement = connection.prepare(sql);
    if (!statement) return unexpected(std::move(statement).error());
    auto read = for_each_row(*statement, [&](const Statement& s) -> Result<void> {
        Row row;
        auto done = read_record(s, row);
        // A row is kept only when all of its columns were read; a failed read is returned and ends
        // the reading.
        if (done) rows.push_back(std::move(row));
        return done;
    });
    return read;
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
    Result<void> done;
    // Once done holds an error, the remaining tables are skipped, so the first error is the one
    // returned.
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row>) {
        if (done) done = read_all(connection, kStatementsOf<Row>.select, table_of<Row>(backup));
    });
    if (!done) return unexpected(std::move(done).error());
    return backup;
}

Result<Statement*> BackupRowInserter::prepared(std::optional<Statement>& statement, std::string_view sql) {
    if (!statement) {
        auto made = connection_.prepare(sql);
        if (!made) return unexpected(std::move(made).error());
        // The statement stays in the inserter's slot for this table, so every later row of the
        // table reuses it.
        statement.emplace(std::move(made).value());
    }
    return &*statement;
}

Result<void> BackupRowInserter::run_bound(Statement& statement) {
    if (auto done = step_to_end(statement); !done) return done;
    // Resetting and clearing the bindings after each row leaves the statement ready to be bound
    // afresh for the next row.
    if (auto reset = statement.reset_and_clear_bindings(); !reset) return reset;
    return unless_refused(watch_);
}

Result<void> empty_backup_tables(Connection& connection, const LockRefusalWatch* watch) {
    for (std::string_view statement : kEmptyingOrder) {
        auto emptied = execute(connection, statement);
        // The watch is checked only after the DELETE itself succeeded, so a statement's own error
        // is reported before a refusal.
        if (emptied) emptied = unless_refused(watch);
        if (!emptied) return emptied;
    }
    return {};
}

Result<void> replace_backup_tables(Connection& connection, const AppBackup& backup,
                                   const LockRefusalWatch* watch) {
    if (auto emptied = empty_backup_tables(connection, watch); !emptied) return emptied;
    BackupRowInserter inserter(connection, watch);
    Result<void> done;
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row>) {
        if (done) done = insert_all(inserter, table_of<Row>(backup));
    });
    return done;
}

}  // namespace lq::db
