// The backup document's two-space pretty text, written straight from the rows of the four tables
// into one buffer: byte for byte what nlohmann::ordered_json's dump(2) of the document gives
// (the lists in the order students, subjects, cards, attempts; each table in the order SQLite
// scans it), without holding the rows themselves.
#pragma once

#include <cstddef>

#include "common/text/text_buffer.h"
#include "db/connection.h"

namespace lq::db {

struct WrittenRows {
    std::size_t students = 0;
    std::size_t subjects = 0;
    std::size_t cards = 0;
    std::size_t attempts = 0;
};

// Replaces `out`'s content with the document and answers how many rows each list holds. A column of the wrong storage class fails with
// the column read's error, as reading the rows into records does; `out` is then unspecified.
Result<WrittenRows> write_backup_text(Connection& connection, text::TextBuffer& out);

}  // namespace lq::db
