// JSON string text as every writer of the program writes it: in quotes, with \" \\ \b \f \n \r
// \t, every other control character as \u00xx (lower-case hex), and everything else (DEL, '/',
// non-ASCII) as its own UTF-8 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/text/text_buffer.h"
#include "common/text/utf8_check.h"

namespace lq::json {

namespace detail {

enum ByteKind : unsigned char { plain, escaped, multi_byte };

inline constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 0x20; ++c) kinds[c] = escaped;
    kinds['"'] = escaped;
    kinds['\\'] = escaped;
    for (int c = 0x80; c < 0x100; ++c) kinds[c] = multi_byte;
    return kinds;
}();

// Whether any of the eight bytes of `word` is not plain: below 0x20, a quote, a backslash or
// above 0x7F.
inline bool needs_a_look(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto has_zero_byte = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return (word & highs) != 0 || ((word - 0x20 * ones) & ~word & highs) != 0 ||
           has_zero_byte(word ^ ('"' * ones)) || has_zero_byte(word ^ ('\\' * ones));
}

// The escape of a quote, a backslash or a control character, into `escape`; answers its length.
std::size_t escape_of(unsigned char c, char (&escape)[6]);

}  // namespace detail

// Appends `value` as a JSON string to `out` (anything with append(std::string_view) and
// push_back(char)). Answers false when `value` is not valid UTF-8; what was appended by then
// is to be dropped by the caller.
template <class Out>
bool append_utf8_string(Out& out, std::string_view value) {
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t n = value.size();
    out.push_back('"');
    std::size_t run_start = 0;  // the bytes from here on are copied as they are
    std::size_t at = 0;
    while (at < n) {
        if (n - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + at, sizeof word);
            if (!detail::needs_a_look(word)) {
                at += sizeof word;
                continue;
            }
        }
        const unsigned char kind = detail::kByteKinds[p[at]];
        if (kind == detail::plain) {
            ++at;
        } else if (kind == detail::multi_byte) {
            const std::size_t length = text::utf8_sequence_length(p + at, n - at);
            if (length == 0) return false;
            at += length;
        } else {
            out.append(value.substr(run_start, at - run_start));
            char escape[6];
            out.append(std::string_view(escape, detail::escape_of(p[at], escape)));
            run_start = ++at;
        }
    }
    out.append(value.substr(run_start));
    out.push_back('"');
    return true;
}

// As append_utf8_string, for the backup document: a text that is not UTF-8 (which the store may
// hold when its file was written by other means) is written with nlohmann::json's "replace"
// rules (each bad byte as U+FFFD), so that the bytes match those of the general writer.
void append_string(text::TextBuffer& out, std::string_view value);

}  // namespace lq::json
