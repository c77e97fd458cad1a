// Each backed-up table's statements beside its row: the export's SELECT and the import's INSERT,
// both checked at compile time against the row's description.
#pragma once

#include <string_view>

#include "db/backup/backup_document.h"
#include "db/column_lists.h"
#include "db/queries/backup_sql.h"

namespace lq::db {

template <class Row>
struct BackedUpTable;

template <>
struct BackedUpTable<ExportStudent> {
    static constexpr std::string_view select = sql::kExportStudents;
    static constexpr std::string_view insert = sql::kImportStudent;
};

template <>
struct BackedUpTable<ExportSubject> {
    static constexpr std::string_view select = sql::kExportSubjects;
    static constexpr std::string_view insert = sql::kImportSubject;
};

template <>
struct BackedUpTable<ExportCard> {
    static constexpr std::string_view select = sql::kExportCards;
    static constexpr std::string_view insert = sql::kImportCard;
};

template <>
struct BackedUpTable<ExportAttempt> {
    static constexpr std::string_view select = sql::kExportAttempts;
    static constexpr std::string_view insert = sql::kImportAttempt;
};

template <class Row>
constexpr bool statements_match_row() {
    return selects<Row>(BackedUpTable<Row>::select) && inserts<Row>(BackedUpTable<Row>::insert);
}

static_assert(statements_match_row<ExportStudent>());
static_assert(statements_match_row<ExportSubject>());
static_assert(statements_match_row<ExportCard>());
static_assert(statements_match_row<ExportAttempt>());

// Calls visit(list_key, rows_of_table) for each table in file order: `rows_of_table` is a
// pointer to the AppBackup member of that table (its type names the row).
template <class Visit>
constexpr void for_each_backed_up_table(Visit&& visit) {
    records::for_each_field<AppBackup>([&](const auto& list, auto) { visit(list.name, list.member); });
}

}  // namespace lq::db
