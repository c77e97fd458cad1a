// The references: the same work done with raw SQLite calls and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "db/backup/backup_document.h"

struct sqlite3;

namespace lq::bench {

// Replaces the four tables with `backup`'s rows the cheapest way SQLite allows: one transaction,
// the four DELETEs, then one prepared INSERT per table, bound and reset for every row.
Expected<void, std::string> raw_import(sqlite3* db, const db::AppBackup& backup);

// `sqlite3 -json` dumping the four tables (the export's four SELECTs) into `out_path`.
Expected<void, std::string> sqlite3_cli_dump(const std::string& db_path, const std::string& out_path);

// The card list query, the report query and the attempt insert, as the store runs them, reading
// every column of every row. They return a checksum of what they read, so none of it is skipped.
Expected<std::int64_t, std::string> direct_load_cards(sqlite3* db, const std::string& student_id);
Expected<std::int64_t, std::string> direct_dashboard(sqlite3* db, const std::string& student_id);
// Any query without parameters, stepped to its end with every column of every row read.
Expected<std::int64_t, std::string> direct_read_all(sqlite3* db, std::string_view sql);
Expected<std::int64_t, std::string> direct_save_attempt(sqlite3* db, const std::string& student_id,
                                                        const std::string& card_id);

}  // namespace lq::bench
