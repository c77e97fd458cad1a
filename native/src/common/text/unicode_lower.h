// Full Unicode lower-casing, as used for the security answers.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace lq::text {

// Lower-cases UTF-8 text with ICU's full (not one-to-one) mapping under the root locale, so
// "Straße" stays "straße" and "İ" becomes "i̇". Nothing is trimmed. Ill-formed UTF-8 sequences
// are replaced by U+FFFD. Fails with ICU's error name ("Unicode conversion failed: ...") or
// "Text too long to convert".
Expected<std::string, std::string> to_lower_full(std::string_view text);

}  // namespace lq::text
