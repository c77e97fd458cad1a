// The SQLite access layer: one connection type and one statement type, both RAII and move-only.
// Every statement is prepared, bound positionally (?1..?n), stepped and finalised within one call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lq::db {

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameter indexes are 1-based, as in ?1..?n.
    Result<void> bind_text(int index, std::string_view value);
    Result<void> bind_int64(int index, std::int64_t value);
    Result<void> bind_null(int index);
    Result<void> bind_optional_text(int index, const std::optional<std::string>& value);
    // Binds without a copy: `value` must stay unchanged until the statement is reset.
    Result<void> bind_text_unowned(int index, std::string_view value);

    // true: a row is ready to be read; false: the statement has finished.
    Result<bool> step();

    // Makes a finished statement ready to run again with new values: it stays prepared and its
    // bindings are cleared (for the backup import's one statement per table).
    Result<void> reset();

    // Column reads, 0-based, with the conversion rules of the store: a wrong storage class fails
    // with "Invalid column type {Null|Integer|Real|Text|Blob} at index: {i}, name: {name}".
    Result<std::string> column_text(int index) const;
    Result<std::optional<std::string>> column_optional_text(int index) const;
    // The same checks, the text left where SQLite holds it: valid until the next step or reset.
    Result<std::string_view> column_text_view(int index) const;
    Result<std::optional<std::string_view>> column_optional_text_view(int index) const;
    Result<std::int64_t> column_int64(int index) const;
    Result<std::optional<std::int64_t>> column_optional_int64(int index) const;
    Result<bool> column_bool(int index) const;  // an integer other than 0

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
public:
    // Opens with SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
    // (0x8046) and no VFS name, then turns on extended result codes, a 5000 ms busy timeout and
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

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

}  // namespace lq::db
