#pragma once

#include <cstddef>

namespace lq::json {

// Arrays and objects open at once, the program's one bound on nesting: while decoding a document
// (which nests at most three deep: document, list, record; skipped values never count) and in an
// invocation's text (counted over the whole text, its envelope's own braces one level).
inline constexpr std::size_t kNestingLimit = 128;

}  // namespace lq::json
