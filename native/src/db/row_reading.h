// Reading result rows: the next row or every row of a statement in turn, the columns of a row into
// variables, column 0 into the first. The variable's type picks the conversion: std::string (or
// std::pmr::string) a TEXT value, an optional one TEXT or NULL, std::int64_t an INTEGER,
// std::optional<std::int64_t> INTEGER or NULL, bool an INTEGER other than 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "common/records/fields.h"
#include "db/statement.h"

namespace lq::db {

namespace detail {
inline Result<std::int64_t> read_column(const Statement& s, int i, const std::int64_t*) {
    return s.column_int64(i);
}
inline Result<std::optional<std::int64_t>> read_column(const Statement& s, int i,
                                                       const std::optional<std::int64_t>*) {
    return s.column_optional_int64(i);
}
inline Result<bool> read_column(const Statement& s, int i, const bool*) { return s.column_bool(i); }

// Numbers and flags.
template <class T>
Result<void> read_into(const Statement& s, int i, T& out) {
    auto value = read_column(s, i, &out);
    if (!value) return unexpected(std::move(value).error());
    out = std::move(value).value();
    return {};
}

// Texts are copied from the engine's own bytes straight into the variable (into the room it
// already has, when it is reused, and with the variable's own allocator), with no string in
// between. An optional text that is empty gets a string of the default allocator.
template <class Allocator>
Result<void> read_into(const Statement& s, int i, std::basic_string<char, std::char_traits<char>, Allocator>& out) {
    auto view = s.column_text_view(i);
    if (!view) return unexpected(std::move(view).error());
    out.assign(*view);
    return {};
}
template <class Allocator>
Result<void> read_into(const Statement& s, int i,
                       std::optional<std::basic_string<char, std::char_traits<char>, Allocator>>& out) {
    auto view = s.column_optional_text_view(i);
    if (!view) return unexpected(std::move(view).error());
    if (!*view) {
        out.reset();
    } else if (out) {
        out->assign(**view);
    } else {
        out.emplace(**view);
    }
    return {};
}
}  // namespace detail

// Reads columns 0, 1, ... of the current row into `columns` in order, stopping at the first
// column that does not convert (its error is the answer; later columns are not read).
template <class... Columns>
Result<void> read_columns(const Statement& statement, Columns&... columns) {
    int index = 0;
    Result<void> read;
    ((read ? (read = detail::read_into(statement, index++, columns), 0) : 0), ...);
    return read;
}

// Reads the current row into a described record: column 0 into its first field, and so on.
template <records::described R>
Result<void> read_record(const Statement& statement, R& record) {
    return std::apply([&](auto&... fields) { return read_columns(statement, fields...); }, records::members_of(record));
}

// Steps once: when a row is there, reads its columns as read_columns does and answers true;
// answers false when the statement has finished.
template <class... Columns>
Result<bool> read_next_row(Statement& statement, Columns&... columns) {
    auto row = statement.step();
    if (!row || !*row) return row;
    if (auto read = read_columns(statement, columns...); !read) {
        return unexpected(std::move(read).error());
    }
    return true;
}

// Steps `statement` to its end and calls `on_row(statement)` for each row; the first error,
// of a step or of `on_row` (a Result<void>), ends it and is the answer.
template <class OnRow>
Result<void> for_each_row(Statement& statement, OnRow&& on_row) {
    for (;;) {
        auto row = statement.step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return {};
        if (auto done = on_row(static_cast<const Statement&>(statement)); !done) return done;
    }
}

// Reads every row of `statement` into a new record of `list` (a container of described records),
// each made by `make_record()`, stopping at the first failure.
template <class List, class MakeRecord>
Result<void> read_records(Statement& statement, List& list, MakeRecord&& make_record) {
    return for_each_row(statement, [&](const Statement& row) -> Result<void> {
        auto record = make_record();
        auto done = read_record(row, record);
        if (done) list.push_back(std::move(record));
        return done;
    });
}

}  // namespace lq::db
