/*
 * Opens the connection, then runs the migrations on it. It returns the connection, or which step
 * failed together with the store's error text.
 */
#include "lib/commands/open_database.h"

#include <utility>

#include "db/migrations/migrations.h"

namespace lq::app {

Expected<db::Connection, OpenDatabaseFailure> open_database(const std::string& path) {
    auto connection = db::Connection::open(path);
    if (!connection) {
        return unexpected(
            OpenDatabaseFailure{std::string(kOpenDatabaseFailed), connection.error().message});
    }
    auto migrated = db::run_migrations(*connection);
    if (!migrated) {
        return unexpected(
            OpenDatabaseFailure{std::string(kRunMigrationsFailed), migrated.error().message});
    }
    return std::move(connection).value();
}

}  // namespace lq::app
