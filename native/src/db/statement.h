// One prepared statement of the SQLite access layer: RAII and move-only, made only by
// Connection::prepare. Values are bound positionally (?1..?n) and columns read with the store's
// conversion rules.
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
    Result<void> reset_and_clear_bindings();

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

}  // namespace lq::db
