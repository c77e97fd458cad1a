// The backup document's two-space pretty text, written straight from the rows of the four tables
// into one buffer: byte for byte what nlohmann::ordered_json's dump(2) of the document gives
// (the lists in the order students, subjects, cards, attempts; each table in the order SQLite
// scans it), without holding the rows themselves.
#pragma once

#include "common/text/text_buffer.h"
#include "db/backup/backup_document.h"
#include "db/connection.h"

namespace lq::db {

// Replaces `out`'s content with the document and answers how many rows each list holds. A column
// of the wrong storage class fails with the column read's error, as reading the rows into
// records does; `out` is then unspecified.
Result<RowCounts> write_backup_text(Connection& connection, text::TextBuffer& out);

}  // namespace lq::db
