// Binding and stepping: values bound as ?1..?n in order, a statement stepped to its end, and one
// write statement run in a single call (prepared afresh, bound, stepped to the end, finalised).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/records/fields.h"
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

// Texts bound without a copy: they must stay unchanged until the statement is reset.
inline Result<void> bind_unowned(Statement& s, int i, const std::string& v) {
    return s.bind_text_unowned(i, v);
}
inline Result<void> bind_unowned(Statement& s, int i, std::int64_t v) { return s.bind_int64(i, v); }
inline Result<void> bind_unowned(Statement& s, int i, const std::optional<std::string>& v) {
    return v ? s.bind_text_unowned(i, *v) : s.bind_null(i);
}
}  // namespace detail

// Whether a bound text is copied by the engine or only referred to.
enum class TextBinding { copied, unowned };

// Binds `values` as ?1, ?2, ... in order, stopping at the first failure. With
// TextBinding::unowned the texts are bound without a copy: each must stay unchanged, and alive,
// until the statement is reset (for rows inserted one after another through one prepared
// statement).
template <TextBinding binding = TextBinding::copied, class... Values>
Result<void> bind_all(Statement& statement, const Values&... values) {
    int index = 0;
    Result<void> bound;
    [[maybe_unused]] auto bind_one = [&](const auto& value) {
        ++index;
        if constexpr (binding == TextBinding::unowned) {
            bound = detail::bind_unowned(statement, index, value);
        } else {
            bound = detail::bind_value(statement, index, value);
        }
        return static_cast<bool>(bound);
    };
    (void)(bind_one(values) && ...);
    return bound;
}

// Binds the fields of a described record as ?1, ?2, ... in their described order.
template <TextBinding binding = TextBinding::copied, records::described R>
Result<void> bind_record(Statement& statement, const R& record) {
    return std::apply([&](const auto&... fields) { return bind_all<binding>(statement, fields...); },
                      records::members_of(record));
}

// Prepares `sql` and binds `values` as ?1, ?2, ... in order.
template <class... Values>
Result<Statement> prepare_bound(Connection& connection, std::string_view sql,
                                const Values&... values) {
    auto statement = connection.prepare(sql);
    if (!statement) return statement;
    if (auto bound = bind_all(*statement, values...); !bound) {
        return unexpected(std::move(bound).error());
    }
    return statement;
}

// Steps `statement` until it has finished, passing over any rows.
inline Result<void> step_to_end(Statement& statement) {
    for (;;) {
        auto row = statement.step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return {};
    }
}

// Runs a statement that returns no rows the caller needs.
template <class... Values>
Result<void> execute(Connection& connection, std::string_view sql, const Values&... values) {
    auto statement = prepare_bound(connection, sql, values...);
    if (!statement) return unexpected(std::move(statement).error());
    return step_to_end(*statement);
}

}  // namespace lq::db
