#include "db/backup/backup_text.h"

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/queries/backup_sql.h"
#include "json/writer.h"

namespace lq::db {
namespace {

enum class Column { text, optional_text, integer };

struct Field {
    std::string_view key;
    Column kind;
};

struct Table {
    std::size_t WrittenRows::*count;
    std::string_view list_key;
    std::string_view select;
    std::span<const Field> fields;  // in the SELECT's column order
};

constexpr Field kStudentFields[] = {
    {"id", Column::text}, {"display_name", Column::text}, {"grade_range", Column::text}};
constexpr Field kSubjectFields[] = {
    {"id", Column::text}, {"name", Column::text}, {"is_published", Column::integer}};
constexpr Field kCardFields[] = {
    {"id", Column::text},          {"type", Column::text},
    {"question", Column::text},    {"choices", Column::text},
    {"accepted_answers", Column::text}, {"source", Column::text},
    {"status", Column::text},      {"grade_range", Column::text},
    {"difficulty", Column::integer}, {"subject_id", Column::optional_text},
    {"student_id", Column::optional_text}};
constexpr Field kAttemptFields[] = {
    {"id", Column::integer},          {"student_id", Column::text},
    {"card_id", Column::text},        {"submitted_answer", Column::text},
    {"is_correct", Column::integer},  {"attempt_number", Column::integer},
    {"attempted_at", Column::text}};

constexpr Table kTables[] = {
    {&WrittenRows::students, "students", sql::kExportStudents, kStudentFields},
    {&WrittenRows::subjects, "subjects", sql::kExportSubjects, kSubjectFields},
    {&WrittenRows::cards, "cards", sql::kExportCards, kCardFields},
    {&WrittenRows::attempts, "attempts", sql::kExportAttempts, kAttemptFields},
};

// What comes before each field's value inside a record: the end of the previous line (or of
// the record's opening brace), the indentation of the third level and the key.
std::vector<std::string> field_openings(std::span<const Field> fields) {
    std::vector<std::string> openings;
    for (const Field& field : fields) {
        openings.push_back(std::string(openings.empty() ? "\n" : ",\n") + "      \"" +
                           std::string(field.key) + "\": ");
    }
    return openings;
}

void append_integer(text::TextBuffer& out, std::int64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

// One column's value, checked as the typed column reads check it.
Result<void> append_value(text::TextBuffer& out, const Statement& row, int column, Column kind) {
    switch (kind) {
        case Column::text: {
            auto value = row.column_text_view(column);
            if (!value) return unexpected(std::move(value).error());
            json::append_string(out, *value, json::InvalidUtf8::replace);
            return {};
        }
        case Column::optional_text: {
            auto value = row.column_optional_text_view(column);
            if (!value) return unexpected(std::move(value).error());
            if (*value) {
                json::append_string(out, **value, json::InvalidUtf8::replace);
            } else {
                out.append("null");
            }
            return {};
        }
        case Column::integer: {
            auto value = row.column_int64(column);
            if (!value) return unexpected(std::move(value).error());
            append_integer(out, *value);
            return {};
        }
    }
    return {};
}

// `  "key": [` and the records, each `    {` ... `    }`, then `]`, or `[]` for no rows.
Result<std::size_t> append_list(Connection& connection, text::TextBuffer& out, const Table& table) {
    const std::vector<std::string> openings = field_openings(table.fields);
    out.append("  \"");
    out.append(table.list_key);
    out.append("\": [");
    auto statement = connection.prepare(table.select);
    if (!statement) return unexpected(std::move(statement).error());
    std::size_t rows = 0;
    for (;;) {
        auto more = statement->step();
        if (!more) return unexpected(std::move(more).error());
        if (!*more) break;
        out.append(rows == 0 ? "\n    {" : ",\n    {");
        ++rows;
        for (std::size_t column = 0; column < table.fields.size(); ++column) {
            out.append(openings[column]);
            if (auto value = append_value(out, *statement, static_cast<int>(column), table.fields[column].kind);
                !value) {
                return unexpected(std::move(value).error());
            }
        }
        out.append("\n    }");
    }
    out.append(rows == 0 ? "]" : "\n  ]");
    return rows;
}

}  // namespace

Result<WrittenRows> write_backup_text(Connection& connection, text::TextBuffer& out) {
    WrittenRows written;
    out.clear();
    out.append("{\n");
    for (const Table& table : kTables) {
        auto rows = append_list(connection, out, table);
        if (!rows) return unexpected(std::move(rows).error());
        written.*table.count = *rows;
        out.append(&table == &kTables[std::size(kTables) - 1] ? "\n" : ",\n");
    }
    out.append("}");
    return written;
}

}  // namespace lq::db
