// Reading the card texts with the strict decoder: the card description of the card commands and
// the stored choice and accepted-answer lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/cards/incoming_card.h"
#include "json/error.h"

namespace lq::db {

// The card JSON text of the card commands (nesting limit 128, unknown keys skipped).
json::Result<IncomingCard> parse_incoming_card(std::string_view text);

// A stored choice list or accepted-answers text: a JSON array of strings, only white space after.
json::Result<std::vector<std::string>> parse_string_list(std::string_view text);

}  // namespace lq::db
