// Strict UTF-8 validation: shortest forms only, no surrogates, nothing above U+10FFFF.
#pragma once

#include <string_view>

namespace lq::text {

bool is_valid_utf8(std::string_view bytes);

}  // namespace lq::text
