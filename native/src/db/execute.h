// Runs one write statement: prepared afresh, the values bound as ?1..?n in order, stepped to the
// end and finalised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace lq::db {

namespace detail {
inline Result<void> bind_value(Statement& s, int i, std::string_view v) { return s.bind_text(i, v); }
inline Result<void> bind_value(Statement& s, int i, const std::string& v) { return s.bind_text(i, v); }
inline Result<void> bind_value(Statement& s, int i, const char* v) { return s.bind_text(i, v); }
inline Result<void> bind_value(Statement& s, int i, std::int64_t v) { return s.bind_int64(i, v); }
inline Result<void> bind_value(Statement& s, int i, const std::optional<std::string>& v) {
    return s.bind_optional_text(i, v);
}
}  // namespace detail

// Prepares `sql` and binds `values` as ?1, ?2, ... in order.
template <class... Values>
Result<Statement> prepare_bound(Connection& connection, std::string_view sql,
                                const Values&... values) {
    auto statement = connection.prepare(sql);
    if (!statement) return statement;
    int index = 0;
    Result<void> bound;
    // Stops binding at the first failure.
    ((bound ? (bound = detail::bind_value(*statement, ++index, values), 0) : 0), ...);
    if (!bound) return unexpected(std::move(bound).error());
    return statement;
}

// Runs a statement that returns no rows the caller needs.
template <class... Values>
Result<void> execute(Connection& connection, std::string_view sql, const Values&... values) {
    auto statement = prepare_bound(connection, sql, values...);
    if (!statement) return unexpected(std::move(statement).error());
    for (;;) {
        auto row = statement->step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return {};
    }
}

}  // namespace lq::db
