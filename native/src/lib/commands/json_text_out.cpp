/*
 * Writes integers as decimal text and strings through the JSON escaper. The first text that fails
 * marks the output unusable.
 */
#include "lib/commands/json_text_out.h"

#include <charconv>
#include <cstdint>

#include "json/string_escape.h"

namespace lq::app {

void JsonTextOut::integer(std::int64_t value) {
    // Twenty characters hold any int64 with its sign.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, written.ptr);
}

void JsonTextOut::string(std::string_view text) {
    if (!json::append_utf8_string(text_, text)) valid_ = false;
}

}  // namespace lq::app
