// Compile-time checks that a statement's column list is the described record's field list, so
// that a record and the SQL that reads or writes it cannot drift apart:
//   static_assert(selects<Row>(sql::kListRows));
#pragma once

#include <cstddef>
#include <string_view>

#include "common/records/fields.h"

namespace lq::db {

// The columns of "SELECT <columns> FROM ...", white space before SELECT passed over.
constexpr std::string_view selected_columns(std::string_view sql) {
    constexpr std::string_view select = "SELECT ";
    while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n')) sql.remove_prefix(1);
    if (!sql.starts_with(select)) return {};
    sql.remove_prefix(select.size());
    for (std::size_t at = 0; at + 4 <= sql.size(); ++at) {
        const bool after_space = at > 0 && (sql[at - 1] == ' ' || sql[at - 1] == '\n');
        if (after_space && sql.substr(at, 4) == "FROM") return sql.substr(0, at);
    }
    return {};
}

// The columns of "INSERT INTO table (<columns>) VALUES (...)".
constexpr std::string_view inserted_columns(std::string_view sql) {
    const auto open = sql.find('(');
    const auto close = sql.find(')');
    if (!sql.starts_with("INSERT INTO ") || open == std::string_view::npos || close < open) return {};
    return sql.substr(open + 1, close - open - 1);
}

// How many parameters "?N" the statement holds.
constexpr std::size_t parameter_count(std::string_view sql) {
    std::size_t count = 0;
    for (char c : sql) count += c == '?';
    return count;
}

// The SELECT reads R's fields, in order.
template <records::described R>
constexpr bool selects(std::string_view sql) {
    return records::lists_fields<R>(selected_columns(sql));
}

// The INSERT writes R's fields, in order, each from its own parameter.
template <records::described R>
constexpr bool inserts(std::string_view sql) {
    return records::lists_fields<R>(inserted_columns(sql)) && parameter_count(sql) == records::field_count<R>;
}

}  // namespace lq::db
