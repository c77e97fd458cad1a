// Fuzzes the card JSON reader and the stored choice-list reader with arbitrary bytes. Errors must
// name a position inside the text; an accepted value written back as compact JSON must read again
// as the same value (for UTF-8 text, the only kind the command layer hands on).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/text/utf8_check.h"
#include "db/cards/card_text_reader.h"
#include "position_check.h"

namespace {

using Json = nlohmann::ordered_json;

template <class T>
bool error_is_sound(std::string_view text, const lq::json::Result<T>& read) {
    if (read) return true;
    const auto& error = read.error();
    return !error.message.empty() &&
           lq::fuzz::position_is_in_text(text, error.line, error.column);
}

std::string card_to_json(const lq::db::IncomingCard& card) {
    Json out = Json::object();
    out["q"] = card.q;
    if (card.a) out["a"] = *card.a;
    if (card.choices) out["choices"] = *card.choices;
    if (card.subject_id) out["subject_id"] = *card.subject_id;
    if (card.student_id) out["student_id"] = *card.student_id;
    return out.dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool utf8 = lq::text::is_valid_utf8(text);

    auto card = lq::db::parse_incoming_card(text);
    if (!error_is_sound(text, card)) __builtin_trap();
    if (card && utf8) {
        auto again = lq::db::parse_incoming_card(card_to_json(*card));
        if (!again || !(*again == *card)) __builtin_trap();
    }

    auto list = lq::db::parse_string_list(text);
    if (!error_is_sound(text, list)) __builtin_trap();
    if (list && utf8) {
        auto again = lq::db::parse_string_list(Json(*list).dump());
        if (!again || !(*again == *list)) __builtin_trap();
    }
    return 0;
}
