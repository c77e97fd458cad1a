/*
 * Writes the backup document's JSON text straight from the database into a TextBuffer, table by
 * table in document order, without holding the rows as records. Each row type's field description
 * becomes, at compile time, an array of keys and column kinds. append_list pairs that array by
 * position with the columns of the table's SELECT, and append_value reads each column with the
 * typed read for its kind and writes it through the JSON writer. The text is indented by two
 * spaces per level, with one field per line, and the row count of each list is returned.
 */
#include "db/backup/backup_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/backup/backed_up_tables.h"
#include "json/writer.h"

namespace lq::db {
namespace {

// The three kinds a backed-up column may have; each selects the column read and the JSON form in
// append_value.
enum class Column { text, optional_text, integer };

struct Field {
    std::string_view key;
    Column kind;
};

template <class V>
constexpr Column column_of() {
    if constexpr (std::is_same_v<V, std::string>) {
        return Column::text;
    } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
        return Column::optional_text;
    } else {
        // Any other member type in a described row fails compilation here.
        static_assert(std::is_same_v<V, std::int64_t>, "a backed-up column is a text, an optional text or an integer");
        return Column::integer;
    }
}

// A row's fields, in its SELECT's column order (which the table's statements are checked to be).
template <class Row>
constexpr auto fields_of() {
    // Expands the described fields into one Field each, keeping their order, so entry i of the
    // array is column i of the SELECT.
    return std::apply(
        [](const auto&... f) {
            return std::array<Field, sizeof...(f)>{
                Field{f.name, column_of<typename std::remove_cvref_t<decltype(f)>::value>()}...};
        },
        records::Described<Row>::fields);
}

// Built once per row type at compile time, so write_backup_text hands append_list a ready array.
template <class Row>
inline constexpr auto kFieldsOf = fields_of<Row>();

// What comes before each field's value inside a record: the end of the previous line (or of
// the record's opening brace), the indentation of the third level and the key.
std::vector<std::string> field_openings(std::span<const Field> fields) {
    std::vector<std::string> openings;
    for (const Field& field : fields) {
        // The first field is preceded by a bare newline and each later one by a comma and a
        // newline; for the key id the opening is a newline, six spaces, "id", a colon and a space.
        openings.push_back(std::string(openings.empty() ? "\n" : ",\n") + "      \"" +
                           std::string(field.key) + "\": ");
    }
    return openings;
}

// One column's value, checked as the typed column reads check it. A stored text that is not
// valid UTF-8 is written with its bad bytes as U+FFFD.
Result<void> append_value(text::TextBuffer& buffer, const Statement& row, int column, Column kind) {
    json::Writer<text::TextBuffer> out(buffer, json::InvalidUtf8::replace);
    switch (kind) {
        case Column::text: {
            auto value = row.column_text_view(column);
            if (!value) return unexpected(std::move(value).error());
            out.string(*value);
            return {};
        }
        case Column::optional_text: {
            auto value = row.column_optional_text_view(column);
            if (!value) return unexpected(std::move(value).error());
            // A NULL column becomes JSON null, and any text becomes a JSON string.
            if (*value) {
                out.string(**value);
            } else {
                out.null();
            }
            return {};
        }
        case Column::integer: {
            auto value = row.column_int64(column);
            if (!value) return unexpected(std::move(value).error());
            out.integer(*value);
            return {};
        }
    }
    return {};
}

// `  "key": [` and the records, each `    {` ... `    }`, then `]`, or `[]` for no rows.
Result<std::size_t> append_list(Connection& connection, text::TextBuffer& out, std::string_view key,
                                std::string_view select, std::span<const Field> fields) {
    const std::vector<std::string> openings = field_openings(fields);
    out.append("  \"");
    out.append(key);
    out.append("\": [");
    // When preparing fails, the key and opening bracket are already in the buffer; the caller
    // stops and returns the error.
    auto statement = connection.prepare(select);
    if (!statement) return unexpected(std::move(statement).error());
    std::size_t rows = 0;
    for (;;) {
        auto more = statement->step();
        if (!more) return unexpected(std::move(more).error());
        if (!*more) break;
        // Each record opens on its own line, indented by four spaces, with a comma before every
        // record but the first.
        out.append(rows == 0 ? "\n    {" : ",\n    {");
        ++rows;
        for (std::size_t column = 0; column < fields.size(); ++column) {
            out.append(openings[column]);
            if (auto value = append_value(out, *statement, static_cast<int>(column), fields[column].kind); !value) {
                return unexpected(std::move(value).error());
            }
        }
        out.append("\n    }");
    }
    // A table without rows gives "key": [] on one line; otherwise the closing bracket goes on its
    // own line at two spaces.
    out.append(rows == 0 ? "]" : "\n  ]");
    return rows;
}

}  // namespace

Result<RowCounts> write_backup_text(Connection& connection, text::TextBuffer& out) {
    RowCounts written;
    // Clearing keeps the memory of any earlier text, so writing again into the same buffer needs
    // no new room until it outgrows that memory.
    out.clear();
    out.append("{\n");
    Result<void> done;
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row> table) {
        // After a failure, the remaining tables are skipped, and the buffer keeps the text written
        // so far.
        if (!done) return;
        auto rows = append_list(connection, out, table.key, kStatementsOf<Row>.select, kFieldsOf<Row>);
        if (!rows) {
            done = unexpected(std::move(rows).error());
            return;
        }
        table_of<Row>(written) = *rows;
        // A comma follows every list but the last; with four tables, only place 3 ends with a bare
        // newline before the closing brace.
        out.append(table.place + 1 == kBackedUpTableCount ? "\n" : ",\n");
    });
    if (!done) return unexpected(std::move(done).error());
    out.append("}");
    return written;
}

}  // namespace lq::db
