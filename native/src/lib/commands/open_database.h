// Opens the database file the way start-up does: the connection (flags 0x8046, extended result
// codes, busy timeout, foreign keys), then the schema migrations.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "db/connection.h"

namespace lq::app {

inline constexpr std::string_view kOpenDatabaseFailed = "Failed to open database";
inline constexpr std::string_view kRunMigrationsFailed = "Failed to run migrations";

// Which start-up step failed (its stop message) and the underlying error's text.
struct OpenDatabaseFailure {
    std::string message;
    std::string cause;
    // "<message>: <cause>", the line written to standard error before the program stops.
    std::string text() const { return message + ": " + cause; }
};

Expected<db::Connection, OpenDatabaseFailure> open_database(const std::string& path);

}  // namespace lq::app
