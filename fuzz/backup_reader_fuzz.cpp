// Fuzzes the backup reader with arbitrary bytes. Besides the sanitizers it checks three properties:
// an error names a position inside the text, reading without keeping the rows (scan_backup)
// ends exactly as parse_backup does, and an accepted document written back with the backup
// writer reads again as equal records (for UTF-8 text, the only kind the import hands on).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/utf8_check.h"
#include "db/backup/backup_reader.h"
#include "db/backup_reference.h"
#include "db/backup/backup_scan.h"
#include "position_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = lq::db::parse_backup(text);
    auto scanned = lq::db::scan_backup(text);
    if (read.has_value() != scanned.has_value()) __builtin_trap();
    if (!read && scanned.error().text() != read.error().text()) __builtin_trap();
    if (read && (scanned->students != read->students.size() || scanned->subjects != read->subjects.size() ||
                 scanned->cards != read->cards.size() || scanned->attempts != read->attempts.size())) {
        __builtin_trap();
    }
    if (!read) {
        const auto& error = read.error();
        if (error.message.empty()) __builtin_trap();
        if (!lq::fuzz::position_is_in_text(text, error.line, error.column)) __builtin_trap();
        return 0;
    }
    if (!lq::text::is_valid_utf8(text)) return 0;
    std::string written = lq::db::backup_to_pretty_json(*read);
    auto again = lq::db::parse_backup(written);
    if (!again || !(*again == *read)) __builtin_trap();
    return 0;
}
