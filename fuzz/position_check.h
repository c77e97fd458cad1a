// Checks that a reader error's line and column name a real stopping point of the text: line L,
// column C must be reachable as "C bytes after the (L-1)-th line feed", with no line feed among
// those C bytes, and not past the end of the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace lq::fuzz {

inline bool position_is_in_text(std::string_view text, std::size_t line, std::size_t column) {
    if (line < 1) return false;
    std::size_t start = 0;
    for (std::size_t seen = 1; seen < line; ++seen) {
        std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) return false;
        start = feed + 1;
    }
    if (column > text.size() - start) return false;
    return text.substr(start, column).find('\n') == std::string_view::npos;
}

}  // namespace lq::fuzz
