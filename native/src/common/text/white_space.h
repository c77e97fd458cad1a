// Trimming by the Unicode White_Space property: U+0009..U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
#pragma once

#include <string_view>

namespace lq::text {

// The text without leading and trailing white space (a view into `text`).
std::string_view trim_white_space(std::string_view text);

}  // namespace lq::text
