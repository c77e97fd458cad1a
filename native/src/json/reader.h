// The strict JSON reader: decodes a whole text straight into typed records, with exact messages
// and the line and byte column where reading stopped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"
#include "db/records.h"

namespace lq::json {

struct Error {
    std::string message;  // e.g. "missing field `q`"
    std::size_t line = 0;
    std::size_t column = 0;
    // message + " at line L column C"
    std::string text() const;
};

template <class T>
using Result = Expected<T, Error>;

// The card JSON text of the card commands (nesting limit 128, unknown keys skipped).
Result<db::IncomingCard> parse_incoming_card(std::string_view text);

// A stored choice list or accepted-answers text: a JSON array of strings, only white space after.
Result<std::vector<std::string>> parse_string_list(std::string_view text);

// The backup document.
Result<db::AppBackup> parse_backup(std::string_view text);

}  // namespace lq::json
