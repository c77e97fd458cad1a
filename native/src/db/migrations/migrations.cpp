/*
 * Reads user_version, then brings the file up one version at a time: a version of 0 or below gets
 * all five tables and version 1, and a version of 1 gets the settings table and version 2. Each
 * statement runs through execute, and the first failure returns its error. A version of 2 or above
 * is left as it is.
 */
#include "db/migrations/migrations.h"

#include <cstdint>
#include <string_view>

#include "db/execute.h"
#include "db/migrations/schema_sql.h"
#include "db/row_reading.h"

namespace lq::db {
namespace {

Result<std::int64_t> read_schema_version(Connection& connection) {
    auto statement = connection.prepare(sql::kReadSchemaVersion);
    if (!statement) return unexpected(std::move(statement).error());
    std::int64_t version = 0;
    auto row = read_next_row(*statement, version);
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return unexpected(Error{0, "Query returned no rows"});
    return version;
}

}  // namespace

Result<void> run_migrations(Connection& connection) {
    auto version = read_schema_version(connection);
    if (!version) return unexpected(std::move(version).error());

    // A fresh file (0) is set to 1 here and then falls into the next step, so it ends at 2: for
    // example 0 → five tables, then 1 → settings again (a no-op thanks to IF NOT EXISTS), then 2.
    if (*version <= 0) {
        for (std::string_view statement :
             {sql::kCreateStudents, sql::kCreateSubjects, sql::kCreateCards,
              sql::kCreateAttempts, sql::kCreateSettings, sql::kSetSchemaVersion1}) {
            if (auto done = execute(connection, statement); !done) return done;
        }
        *version = 1;
    }
    if (*version == 1) {
        for (std::string_view statement : {sql::kCreateSettings, sql::kSetSchemaVersion2}) {
            if (auto done = execute(connection, statement); !done) return done;
        }
    }
    return {};
}

}  // namespace lq::db
