// Each backed-up table's statements beside its row: the export's SELECT, the import's INSERT
// and the DELETE that empties it, the first two checked at compile time against the row's
// description.
#pragma once

#include <array>
#include <string_view>

#include "db/backup/backup_document.h"
#include "db/column_lists.h"
#include "db/queries/backup_sql.h"

namespace lq::db {

struct TableStatements {
    std::string_view select;
    std::string_view insert;
    std::string_view empty;
};

template <class Row>
inline constexpr TableStatements kStatementsOf{};
template <>
inline constexpr TableStatements kStatementsOf<ExportStudent>{sql::kExportStudents, sql::kImportStudent,
                                                              sql::kEmptyStudents};
template <>
inline constexpr TableStatements kStatementsOf<ExportSubject>{sql::kExportSubjects, sql::kImportSubject,
                                                              sql::kEmptySubjects};
template <>
inline constexpr TableStatements kStatementsOf<ExportCard>{sql::kExportCards, sql::kImportCard, sql::kEmptyCards};
template <>
inline constexpr TableStatements kStatementsOf<ExportAttempt>{sql::kExportAttempts, sql::kImportAttempt,
                                                              sql::kEmptyAttempts};

template <class Row>
constexpr bool statements_match_row() {
    return selects<Row>(kStatementsOf<Row>.select) && inserts<Row>(kStatementsOf<Row>.insert);
}

static_assert([] {
    bool all = true;
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row>) { all = all && statements_match_row<Row>(); });
    return all;
}());

// The DELETEs that empty the tables, in the order that keeps every foreign key satisfied: the
// document's order reversed (attempts name cards, cards name subjects and students).
inline constexpr auto kEmptyingOrder = [] {
    std::array<std::string_view, kBackedUpTableCount> deletes{};
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row> table) {
        deletes[kBackedUpTableCount - 1 - table.place] = kStatementsOf<Row>.empty;
    });
    return deletes;
}();

}  // namespace lq::db
