// Reading the backup document without keeping it: the same decoding, messages and positions as
// parse_backup, but each row is decoded into one reused record and handed on, so that only the
// text itself is held in memory.
#pragma once

#include <functional>
#include <string_view>

#include "db/backup/backup_document.h"
#include "json/error.h"

namespace lq::db {

// A table's row handler: called once per decoded row of its list, in document order; an empty
// one only counts. Answering false stops the reading at once (scan_backup then fails with
// kScanStopped).
template <class Row>
using RowHandler = std::function<bool(const Row&)>;

using BackupRowHandlers = PerBackedUpTable<RowHandler>;

// `on_row`, which takes a row of any backed-up table, as the handler of every table.
template <class OnRow>
BackupRowHandlers one_handler_for_every_table(const OnRow& on_row) {
    BackupRowHandlers handlers;
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row>) { table_of<Row>(handlers) = on_row; });
    return handlers;
}

// How many rows each list holds.
struct BackupScan : RowCounts {
    // True when the four lists came in the order students, subjects, cards, attempts (always so
    // in the array form, and in every file the export writes).
    bool lists_in_table_order = false;
};

// The error message when a handler stopped the reading.
inline constexpr std::string_view kScanStopped = "stopped by a row handler";

json::Result<BackupScan> scan_backup(std::string_view text, const BackupRowHandlers& handlers = {});

}  // namespace lq::db
