#include "db/backup/backup_tables.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/execute.h"
#include "db/backup/backed_up_tables.h"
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
        if (done) rows.push_back(std::move(row));
        return done;
    });
    return read;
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
    Result<void> done;
    for_each_backed_up_table([&](std::string_view, auto rows_of_table) {
        using Row = typename std::remove_reference_t<decltype(backup.*rows_of_table)>::value_type;
        if (done) done = read_all(connection, BackedUpTable<Row>::select, backup.*rows_of_table);
    });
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
    if (auto bound = bind_record<TextBinding::unowned>(*statement, row); !bound) return bound;
    if (auto done = run_and_reset(*statement); !done) return done;
    return unless_refused(watch_);
}

Result<void> BackupRowInserter::insert(const ExportStudent& row) {
    return insert_one(students_, BackedUpTable<ExportStudent>::insert, row);
}

Result<void> BackupRowInserter::insert(const ExportSubject& row) {
    return insert_one(subjects_, BackedUpTable<ExportSubject>::insert, row);
}

Result<void> BackupRowInserter::insert(const ExportCard& row) {
    return insert_one(cards_, BackedUpTable<ExportCard>::insert, row);
}

Result<void> BackupRowInserter::insert(const ExportAttempt& row) {
    return insert_one(attempts_, BackedUpTable<ExportAttempt>::insert, row);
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
    Result<void> done;
    for_each_backed_up_table([&](std::string_view, auto rows_of_table) {
        if (done) done = insert_all(inserter, backup.*rows_of_table);
    });
    return done;
}

}  // namespace lq::db
