/*
 * Wraps one SQLite prepared statement through the C API. A move hands over both handles and leaves
 * the source null, so its destructor finalizes nothing. Each bind turns a result other than
 * SQLITE_OK into an Error carrying the connection's message. step maps ROW and DONE to true and
 * false. Every column read first checks the storage class through checked_type. The text views
 * point at bytes SQLite holds, and the owning reads copy them.
 */
#include "db/statement.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace lq::db {
namespace {

// Any code other than the four listed, SQLITE_NULL included, is named "Null".
const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        case SQLITE_BLOB: return "Blob";
        default: return "Null";
    }
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

// The old handle is finalized before the other's is taken, so it is not leaked. Self-assignment is
// skipped because it would finalize the very handle it keeps.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

// Shared by all binds: SQLITE_OK is success, and any other code (such as SQLITE_RANGE for a bad
// index) becomes an Error with the connection's last message.
static Result<void> bind_result(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) return unexpected(Error{rc, sqlite3_errmsg(db)});
    return {};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so `value` may change right after.
// The length is passed, so no terminator is needed and embedded NULs are kept.
Result<void> Statement::bind_text(int index, std::string_view value) {
    return bind_result(db_, sqlite3_bind_text64(stmt_, index, value.data(), value.size(),
                                                SQLITE_TRANSIENT, SQLITE_UTF8));
}

// SQLITE_STATIC tells SQLite the bytes stay put and are not copied. Hence the header's rule that
// `value` stay unchanged until reset.
Result<void> Statement::bind_text_unowned(int index, std::string_view value) {
    return bind_result(db_, sqlite3_bind_text64(stmt_, index, value.data(), value.size(),
                                                SQLITE_STATIC, SQLITE_UTF8));
}

Result<void> Statement::bind_int64(int index, std::int64_t value) {
    return bind_result(db_, sqlite3_bind_int64(stmt_, index, value));
}

Result<void> Statement::bind_null(int index) {
    return bind_result(db_, sqlite3_bind_null(stmt_, index));
}

Result<void> Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
    return value ? bind_text(index, *value) : bind_null(index);
}

// Any other code, such as SQLITE_BUSY or a constraint failure, is returned as an error with the
// connection's message.
Result<bool> Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return unexpected(Error{rc, sqlite3_errmsg(db_)});
}

// Bindings are cleared only after a successful reset. A failing reset answers its error and leaves
// the old values bound.
Result<void> Statement::reset_and_clear_bindings() {
    int rc = sqlite3_reset(stmt_);
    if (rc != SQLITE_OK) return unexpected(Error{rc, sqlite3_errmsg(db_)});
    sqlite3_clear_bindings(stmt_);
    return {};
}

// Checks the column's storage class; fails with the layer's conversion text when it is not
// `wanted` (or NULL, where `null_allowed`). Returns the storage class found.
static Result<int> checked_type(sqlite3_stmt* stmt, int index, int wanted, bool null_allowed) {
    // The index is checked first, so no out-of-range index reaches sqlite3_column_type or
    // sqlite3_column_name. Error code 0 marks a conversion error of this layer rather than an
    // engine code.
    if (index < 0 || index >= sqlite3_column_count(stmt)) {
        return unexpected(Error{0, "Invalid column index: " + std::to_string(index)});
    }
    int type = sqlite3_column_type(stmt, index);
    // Example: on a NULL column, column_optional_int64 passes here with SQLITE_NULL. column_int64
    // on the same column fails with "Invalid column type Null at index: 2, name: …".
    if (type == wanted || (null_allowed && type == SQLITE_NULL)) return type;
    const char* name = sqlite3_column_name(stmt, index);
    return unexpected(Error{0, std::string("Invalid column type ") + storage_class_name(type) +
                                   " at index: " + std::to_string(index) +
                                   ", name: " + (name != nullptr ? name : "")});
}

// The text is fetched before its byte count, so the count is that of the UTF-8 form. A null
// pointer from SQLite gives an empty view rather than one built on null.
static std::string_view text_view(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    int size = sqlite3_column_bytes(stmt, index);
    return text != nullptr ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

Result<std::string_view> Statement::column_text_view(int index) const {
    auto type = checked_type(stmt_, index, SQLITE_TEXT, false);
    if (!type) return unexpected(std::move(type).error());
    return text_view(stmt_, index);
}

Result<std::optional<std::string_view>> Statement::column_optional_text_view(int index) const {
    auto type = checked_type(stmt_, index, SQLITE_TEXT, true);
    if (!type) return unexpected(std::move(type).error());
    if (*type == SQLITE_NULL) return std::optional<std::string_view>();
    return std::optional<std::string_view>(text_view(stmt_, index));
}

// The owning reads are copies of the views, with the same check.
Result<std::string> Statement::column_text(int index) const {
    auto view = column_text_view(index);
    if (!view) return unexpected(std::move(view).error());
    return std::string(*view);
}

Result<std::optional<std::string>> Statement::column_optional_text(int index) const {
    auto view = column_optional_text_view(index);
    if (!view) return unexpected(std::move(view).error());
    if (!*view) return std::optional<std::string>();
    return std::optional<std::string>(std::string(**view));
}

Result<std::int64_t> Statement::column_int64(int index) const {
    auto type = checked_type(stmt_, index, SQLITE_INTEGER, false);
    if (!type) return unexpected(std::move(type).error());
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

Result<std::optional<std::int64_t>> Statement::column_optional_int64(int index) const {
    auto type = checked_type(stmt_, index, SQLITE_INTEGER, true);
    if (!type) return unexpected(std::move(type).error());
    if (*type == SQLITE_NULL) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

// Any nonzero INTEGER, such as 2 or -1, is true. NULL or TEXT fails just as column_int64 does.
Result<bool> Statement::column_bool(int index) const {
    auto value = column_int64(index);
    if (!value) return unexpected(std::move(value).error());
    return *value != 0;
}

}  // namespace lq::db
