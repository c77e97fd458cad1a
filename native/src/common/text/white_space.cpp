#include "common/text/white_space.h"

#include <array>
#include <cstddef>

namespace lq::text {
namespace {

// The UTF-8 encodings of the white space characters above U+007F.
constexpr std::array<std::string_view, 19> kWideWhiteSpace = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length in bytes of the white space character that begins `text`, or 0.
std::size_t leading_white_space_length(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_white_space(text.front())) return 1;
    for (auto sequence : kWideWhiteSpace) {
        if (text.starts_with(sequence)) return sequence.size();
    }
    return 0;
}

// Length in bytes of the white space character that ends `text`, or 0.
std::size_t trailing_white_space_length(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_white_space(text.back())) return 1;
    for (auto sequence : kWideWhiteSpace) {
        if (text.ends_with(sequence)) return sequence.size();
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = leading_white_space_length(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_white_space_length(text)) text.remove_suffix(n);
    return text;
}

}  // namespace lq::text
