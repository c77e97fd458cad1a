/*
 * Holds the writer's out-of-line helpers: the escape text for one byte, and the message that
 * reports where a text stopped being UTF-8, in the general library's wording.
 */
#include "json/writer.h"

namespace lq::json {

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

std::string fault_text(const Utf8Fault& fault) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Upper-case hex here, so byte 0xE2 gives "0xE2".
    const std::string byte = {'0', 'x', kHex[fault.byte >> 4], kHex[fault.byte & 0x0F]};
    // A text that ends inside a sequence names only its last byte; otherwise the index of the
    // breaking byte is given as well.
    if (fault.cut_short) return "[json.exception.type_error.316] incomplete UTF-8 string; last byte: " + byte;
    return "[json.exception.type_error.316] invalid UTF-8 byte at index " + std::to_string(fault.index) + ": " +
           byte;
}

}  // namespace lq::json
