// Reading the backup document without keeping it: the same decoding, messages and positions as
// parse_backup, but each row is decoded into one reused record and handed on, so that only the
// text itself is held in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "db/backup/backup_document.h"
#include "json/error.h"

namespace lq::db {

// Each is called once per decoded row, in document order; an empty one only counts. Answering
// false stops the reading at once (scan_backup then fails with kScanStopped).
struct BackupRowHandlers {
    std::function<bool(const ExportStudent&)> student;
    std::function<bool(const ExportSubject&)> subject;
    std::function<bool(const ExportCard&)> card;
    std::function<bool(const ExportAttempt&)> attempt;
};

struct BackupScan {
    std::size_t students = 0;
    std::size_t subjects = 0;
    std::size_t cards = 0;
    std::size_t attempts = 0;
    // True when the four lists came in the order students, subjects, cards, attempts (always so
    // in the array form, and in every file the export writes).
    bool lists_in_table_order = false;
};

// The error message when a handler stopped the reading.
inline constexpr std::string_view kScanStopped = "stopped by a row handler";

json::Result<BackupScan> scan_backup(std::string_view text, const BackupRowHandlers& handlers = {});

}  // namespace lq::db
