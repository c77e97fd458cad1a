// The compact JSON text of a list of strings, as stored in the cards' choice and answer columns.
#pragma once

#include <string>
#include <vector>

namespace lq::db {

// For example ["*True","False"]: no blanks outside the strings; the double quote, backslash and
// control characters escaped (\b \t \n \f \r, others as \u00xx), everything else as UTF-8.
std::string compact_string_list(const std::vector<std::string>& items);

}  // namespace lq::db
