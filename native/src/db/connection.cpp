/*
 * Wraps one SQLite handle. open starts it and configures it before handing it out, and prepare and
 * execute_batch run SQL on it. The handle and the record of the database's file travel together
 * through moves, and a moved-from Connection holds a null handle and closes nothing. The
 * destructor and move assignment close with sqlite3_close_v2, so statements still alive keep the
 * handle valid until they are finalised. Error codes come back extended once open has switched
 * that on.
 */
#include "db/connection.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "db/database_file.h"

namespace lq::db {
namespace {

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// Pins the combined flag value that connection.h documents.
static_assert(kOpenFlags == 0x8046);

Error engine_error(sqlite3* db, int code) {
    // With a handle, the message describes its last error; without one, only the generic text for
    // the code is available.
    return Error{code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

}  // namespace

Result<Connection> Connection::open(const std::string& path) {
    // c_str() would end the name at the NUL and open a different file, so such a path is refused.
    if (path.find('\0') != std::string::npos) {
        return unexpected(Error{0, "The database path contains a NUL character"});
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, kOpenFlags, nullptr);
    // From here on the handle (if any) belongs to the Connection and is closed with it.
    Connection connection(raw);
    if (rc != SQLITE_OK) {
        // The handle's extended code is more precise than rc; with no handle, rc is all there is.
        int code = raw != nullptr ? sqlite3_extended_errcode(raw) : rc;
        return unexpected(engine_error(raw, code));
    }
    // Taken now, while the name the file was opened by still leads to it.
    if (auto file = main_database_file_of(raw)) {
        connection.file_ = std::make_unique<const DatabaseFile>(std::move(*file));
    }
    rc = sqlite3_extended_result_codes(raw, 1);
    if (rc != SQLITE_OK) return unexpected(engine_error(raw, rc));
    rc = sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (rc != SQLITE_OK) return unexpected(engine_error(raw, rc));
    int enabled = 0;
    // SQLite writes the setting's resulting state into `enabled`, so a request that did not take
    // effect is caught just below.
    rc = sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &enabled);
    if (rc != SQLITE_OK) return unexpected(engine_error(raw, rc));
    if (enabled != 1) {
        return unexpected(Error{0, "Foreign key enforcement could not be switched on"});
    }
    return connection;
}

Connection::Connection(sqlite3* db) : db_(db) {}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)) {}

// The self-move guard stops the handle from being closed and then taken back; the current handle
// is closed before the other's is taken.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

Connection::~Connection() {
    // close_v2 defers the close until any statement still alive has been finalised.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in `sql` is compiled, and any text after it is ignored because the
    // tail pointer is not asked for.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_finalize accepts a null statement, so this is harmless when preparing produced
        // none.
        sqlite3_finalize(stmt);
        return unexpected(engine_error(db_, rc));
    }
    // Text holding only white space or comments prepares with SQLITE_OK and gives no statement.
    if (stmt == nullptr) {
        return unexpected(Error{0, "The SQL text holds no statement"});
    }
    return Statement(db_, stmt);
}

Result<void> Connection::execute_batch(const char* sql) {
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text in turn and stops at the first error.
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is read into the Error before sqlite3_free releases it.
        Error error{rc, message != nullptr ? message : sqlite3_errmsg(db_)};
        sqlite3_free(message);
        return unexpected(std::move(error));
    }
    return {};
}

bool Connection::in_transaction() const {
    // Autocommit is off only between BEGIN and the transaction's end; a moved-from Connection
    // reports false.
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

}  // namespace lq::db
