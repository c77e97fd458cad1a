#include "json/string_escape.h"

#include <string>

#include <nlohmann/json.hpp>

namespace lq::json {

namespace detail {

std::size_t utf8_sequence_length(const unsigned char* p, std::size_t available) {
    const unsigned char lead = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (available < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    }
    return length;
}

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
    out.set_size(start);
    const std::string dumped = nlohmann::ordered_json(std::string(value))
                                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out.append(dumped);
}

}  // namespace lq::json
