#include "common/text/utf8_check.h"

#include <cstdint>
#include <cstring>

namespace lq::text {

namespace {

// The length of the sequence that the lead byte begins and the bounds of its first continuation
// byte, which exclude overlong forms, the surrogates (ED A0..BF) and code points above U+10FFFF
// (F4 90..); a length of 0 for a byte that begins no sequence.
struct Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead lead_of(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2};
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, lead == 0xE0 ? static_cast<unsigned char>(0xA0) : static_cast<unsigned char>(0x80),
                lead == 0xED ? static_cast<unsigned char>(0x9F) : static_cast<unsigned char>(0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, lead == 0xF0 ? static_cast<unsigned char>(0x90) : static_cast<unsigned char>(0x80),
                lead == 0xF4 ? static_cast<unsigned char>(0x8F) : static_cast<unsigned char>(0xBF)};
    }
    return {};
}

// How many of the sequence's first bytes are right, up to its length or `available`.
std::size_t right_bytes(const unsigned char* p, std::size_t available, const Lead& lead) {
    const std::size_t limit = lead.length < available ? lead.length : available;
    std::size_t k = 1;
    if (k < limit && p[1] >= lead.low && p[1] <= lead.high) {
        for (++k; k < limit && p[k] >= 0x80 && p[k] <= 0xBF; ++k) {
        }
    }
    return k;
}

}  // namespace

std::size_t utf8_sequence_length(const unsigned char* p, std::size_t available) {
    if (p[0] < 0x80) return 1;
    const Lead lead = lead_of(p[0]);
    if (lead.length == 0 || available < lead.length) return 0;
    return right_bytes(p, available, lead) == lead.length ? lead.length : 0;
}

std::size_t utf8_broken_prefix_length(const unsigned char* p, std::size_t available) {
    const Lead lead = lead_of(p[0]);
    if (lead.length == 0) return 0;
    return right_bytes(p, available, lead);
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (n - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        if (i >= n) break;
        const std::size_t length = utf8_sequence_length(p + i, n - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace lq::text
