/*
 * Compares two texts byte by byte after folding only A..Z to lower case, so other bytes, UTF-8
 * included, must match exactly.
 */
#include "common/text/ascii_case.h"

#include <cstddef>

namespace lq::text {
namespace {

char fold_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Texts of different lengths never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    }
    return true;
}

}  // namespace lq::text
