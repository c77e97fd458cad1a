#include "lib/json_text_out.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lq::app {
namespace {

enum ByteKind : unsigned char { plain, escaped, multi_byte };

constexpr std::array<unsigned char, 256> byte_kinds() {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 0x20; ++c) kinds[c] = escaped;
    kinds['"'] = escaped;
    kinds['\\'] = escaped;
    for (int c = 0x80; c < 0x100; ++c) kinds[c] = multi_byte;
    return kinds;
}

constexpr std::array<unsigned char, 256> kByteKinds = byte_kinds();

// The length of the well-formed UTF-8 sequence that starts at `p` (shortest form only, no
// surrogates, nothing above U+10FFFF), or 0 when none does.
std::size_t sequence_length(const unsigned char* p, std::size_t available) {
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

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out.append("\\\""); return;
        case '\\': out.append("\\\\"); return;
        case '\b': out.append("\\b"); return;
        case '\t': out.append("\\t"); return;
        case '\n': out.append("\\n"); return;
        case '\f': out.append("\\f"); return;
        case '\r': out.append("\\r"); return;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
            out.append(escape, sizeof escape);
        }
    }
}

// Whether any of the eight bytes of `word` is not plain: below 0x20, a quote, a backslash or
// above 0x7F. (Each test is exact about whether such a byte is there, which is all it is used
// for: the bytes are then looked at one by one.)
bool needs_a_look(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto has_zero_byte = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return (word & highs) != 0 || ((word - 0x20 * ones) & ~word & highs) != 0 ||
           has_zero_byte(word ^ ('"' * ones)) || has_zero_byte(word ^ ('\\' * ones));
}

}  // namespace

void JsonTextOut::integer(std::int64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, written.ptr);
}

void JsonTextOut::string(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    text_.push_back('"');
    std::size_t run_start = 0;  // the bytes from here on are copied as they are
    std::size_t at = 0;
    while (at < n) {
        if (n - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + at, sizeof word);
            if (!needs_a_look(word)) {
                at += sizeof word;
                continue;
            }
        }
        const unsigned char kind = kByteKinds[p[at]];
        if (kind == plain) {
            ++at;
        } else if (kind == multi_byte) {
            const std::size_t length = sequence_length(p + at, n - at);
            if (length == 0) {
                valid_ = false;
                return;
            }
            at += length;
        } else {
            text_.append(text.data() + run_start, at - run_start);
            append_escape(text_, p[at]);
            run_start = ++at;
        }
    }
    text_.append(text.data() + run_start, n - run_start);
    text_.push_back('"');
}

}  // namespace lq::app
