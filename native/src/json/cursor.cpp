/*
 * Turns a byte offset in the text into a 1-based line and a byte column.
 */
#include "json/cursor.h"

#include <algorithm>
#include <string>

namespace lq::json {

Error Cursor::error_at(std::string_view message, std::size_t offset) const {
    const std::string_view before = text_.substr(0, std::min(offset, text_.size()));
    const std::size_t last_feed = before.rfind('\n');
    const std::size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
    Error error;
    error.message = std::string(message);
    error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    error.column = before.size() - line_start;
    return error;
}

}  // namespace lq::json
