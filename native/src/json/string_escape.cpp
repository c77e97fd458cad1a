/*
 * Writes JSON string escapes and the string form used by the backup document. append_string first
 * tries the fast UTF-8 writer from the header. If that finds invalid UTF-8, it cuts the buffer
 * back to where the string began and appends the general library's dump in replace mode instead.
 */
#include "json/string_escape.h"

#include <string>

#include <nlohmann/json.hpp>

namespace lq::json {

namespace detail {

std::size_t escape_of(unsigned char c, char (&escape)[6]) {
    escape[0] = '\\';
    switch (c) {
        case '"': escape[1] = '"'; return 2;
        case '\\': escape[1] = '\\'; return 2;
        case '\b': escape[1] = 'b'; return 2;
        case '\f': escape[1] = 'f'; return 2;
        case '\n': escape[1] = 'n'; return 2;
        case '\r': escape[1] = 'r'; return 2;
        case '\t': escape[1] = 't'; return 2;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            escape[1] = 'u';
            escape[2] = '0';
            escape[3] = '0';
            escape[4] = kHex[c >> 4];
            escape[5] = kHex[c & 0x0F];
            return 6;
        }
    }
}

}  // namespace detail

void append_string(text::TextBuffer& out, std::string_view value) {
    const std::size_t start = out.size();
    if (append_utf8_string(out, value)) return;
    // Drops the opening quote and any runs the fast path wrote before it found the bad bytes.
    out.set_size(start);
    // Compact (-1), not ASCII-only, and each bad byte replaced, so valid non-ASCII stays raw
    // UTF-8.
    const std::string dumped = nlohmann::ordered_json(std::string(value))
                                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out.append(dumped);
}

}  // namespace lq::json
