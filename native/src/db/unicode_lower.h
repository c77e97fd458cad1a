// Full Unicode lower-casing, as used for the security answers.
#pragma once

#include <string>
#include <string_view>

#include "db/error.h"

namespace lq::db {

// Lower-cases UTF-8 text with ICU's full (not one-to-one) mapping under the root locale, so
// "Straße" stays "straße" and "İ" becomes "i̇". Nothing is trimmed. Ill-formed UTF-8 sequences
// are replaced by U+FFFD.
Result<std::string> to_lower_full(std::string_view text);

}  // namespace lq::db
