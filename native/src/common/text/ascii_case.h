// Comparing texts with the letters A..Z and a..z taken as equal, as the card answers are matched.
#pragma once

#include <string_view>

namespace lq::text {

// True when the two texts have the same length and each byte pair is equal after mapping
// A..Z onto a..z; every other byte must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace lq::text
