#pragma once

#include <cstddef>

namespace lq::json {

// Records and lists open at once while decoding. The documents read with it nest at most three
// deep (document, list, record), so the limit only matters as a bound; skipped values never count.
inline constexpr std::size_t kNestingLimit = 128;

}  // namespace lq::json
