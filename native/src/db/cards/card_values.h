// How a card description becomes the values stored in a `cards` row, and how the stored
// choice and answer texts become the choices and answer of a read card.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cards/incoming_card.h"

namespace lq::db {

struct StoredCardValues {
    std::string type;                   // "multiple_choice" or "text"
    std::string choices_text;           // compact JSON list; "[]" for a text card
    std::string accepted_answers_text;  // compact JSON list of exactly one string
    std::optional<std::string> subject_id;  // the empty text counts as none
    std::optional<std::string> student_id;  // the empty text counts as none
};

// A choice card when `choices` holds at least one element: the answer is the first element
// that begins with "*", without that "*" and trimmed of white space (empty when none does).
// Otherwise a text card whose answer is `a` as given (empty when absent).
StoredCardValues stored_values_of(const IncomingCard& card);

struct ReadChoicesAndAnswer {
    std::optional<std::vector<std::string>> choices;
    std::optional<std::string> answer;
};

// Stored texts that are not JSON lists of strings count as empty lists. With choices, the
// first one that equals the first accepted answer (both trimmed, A..Z folded) gains a "*".
ReadChoicesAndAnswer read_choices_and_answer(std::string_view choices_text,
                                             std::string_view accepted_answers_text);

}  // namespace lq::db
