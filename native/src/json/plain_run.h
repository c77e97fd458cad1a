// Where a plain run of bytes inside a JSON string ends: the one scan of the reader, which copies
// such runs as they are, and of the writer, which copies them unescaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lq::json {

// Bytes above 0x7F: plain for the reader (the text was checked as UTF-8 before); a stop for the
// writer, which must check each multi-byte sequence it copies.
enum class NonAscii { plain, stops };

// The first position from `i` on that holds a quote, a backslash, a control character (below
// 0x20) or, with NonAscii::stops, a byte above 0x7F; or the text's size. Eight bytes are tested
// at a time while none of them stops the run.
template <NonAscii non_ascii>
std::size_t end_of_plain_run(std::string_view text, std::size_t i) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (text.size() - i >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t quote = word ^ (kOnes * '"');
        const std::uint64_t backslash = word ^ (kOnes * '\\');
        // Each term has a high bit set exactly when some byte is zero (below 0x20 for the last),
        // or, for the last term, when some byte is above 0x7F.
        std::uint64_t stops = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                              ((word - kOnes * 0x20) & ~word);
        if constexpr (non_ascii == NonAscii::stops) stops |= word;
        if ((stops & kHighs) != 0) break;
        i += 8;
    }
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if constexpr (non_ascii == NonAscii::stops) {
            if (c > 0x7F) break;
        }
        ++i;
    }
    return i;
}

}  // namespace lq::json
