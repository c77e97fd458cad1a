// The SQLite access layer's connection: RAII and move-only, the one way to open the database
// file and to prepare statements on it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/error.h"
#include "db/statement.h"

struct sqlite3;

namespace lq::db {

struct DatabaseFile;

class Connection {
public:
    // How long a statement that finds the file locked by another process waits before failing.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens with SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
    // (0x8046) and no VFS name, then turns on extended result codes, the busy timeout and
    // foreign-key enforcement, before any other statement runs.
    static Result<Connection> open(const std::string& path);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Result<Statement> prepare(std::string_view sql);

    // Runs SQL text without parameters as a batch ("BEGIN;", "COMMIT;", "ROLLBACK;", pragmas).
    Result<void> execute_batch(const char* sql);

    // True while an explicit transaction is open on this connection.
    bool in_transaction() const;

    sqlite3* handle() const { return db_; }

    // The database's file and its folder as they were when it was opened (see
    // database_file.h); null for a database without a file.
    const DatabaseFile* file() const { return file_.get(); }

private:
    explicit Connection(sqlite3* db);
    sqlite3* db_ = nullptr;
    std::unique_ptr<const DatabaseFile> file_;
};

}  // namespace lq::db
