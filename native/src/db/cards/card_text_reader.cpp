// The card text of the card commands, and the stored choice and accepted-answer lists.
#include "db/cards/card_text_reader.h"

#include "json/fields.h"
#include "json/limits.h"

namespace lq::db {

json::Result<IncomingCard> parse_incoming_card(std::string_view text) {
    return json::decode_document<IncomingCard>(text, json::kNestingLimit);
}

json::Result<std::vector<std::string>> parse_string_list(std::string_view text) {
    return json::decode_document<std::vector<std::string>>(text, json::kNestingLimit);
}

}  // namespace lq::db
