/*
 * Turns a card description into stored column texts and turns the stored texts back into choices
 * or an answer. stored_values_of picks the card type from whether any choices are given. For a
 * choice card it takes the answer from the choice marked with "*"; a text card's answer is `a`.
 * read_choices_and_answer parses both lists, and for a choice card it puts a "*" on the choice
 * that matches the first accepted answer. Example: a text card with a "Paris" is stored as type
 * "text", choices "[]" and answers ["Paris"], and reads back with the answer "Paris" and no
 * choices.
 */
#include "db/cards/card_values.h"

#include <utility>

#include "common/text/ascii_case.h"
#include "common/text/white_space.h"
#include "db/cards/card_text_reader.h"
#include "db/cards/string_list_text.h"

namespace lq::db {
namespace {

// Turns "" into none; an absent id stays absent and any other text is kept.
std::optional<std::string> none_if_empty(const std::optional<std::string>& id) {
    if (id && id->empty()) return std::nullopt;
    return id;
}

// The first starred choice wins. "*  Paris " gives "Paris", and a lone "*" gives the empty answer.
std::string starred_answer(const std::vector<std::string>& choices) {
    for (const auto& choice : choices) {
        if (!choice.empty() && choice.front() == '*') {
            return std::string(text::trim_white_space(std::string_view(choice).substr(1)));
        }
    }
    return {};
}

// The parse error is dropped: text that is not a list of strings reads as an empty list.
std::vector<std::string> list_or_empty(std::string_view text) {
    auto list = parse_string_list(text);
    if (!list) return {};
    return std::move(list).value();
}

}  // namespace

StoredCardValues stored_values_of(const IncomingCard& card) {
    StoredCardValues values;
    std::string answer;
    // A present but empty choice list is treated as a text card.
    if (card.choices && !card.choices->empty()) {
        values.type = "multiple_choice";
        values.choices_text = compact_string_list(*card.choices);
        answer = starred_answer(*card.choices);
    } else {
        values.type = "text";
        values.choices_text = "[]";
        answer = card.a.value_or(std::string());
    }
    // The answer list always holds exactly one string, even when the answer is empty ([""]).
    values.accepted_answers_text = compact_string_list({answer});
    values.subject_id = none_if_empty(card.subject_id);
    values.student_id = none_if_empty(card.student_id);
    return values;
}

ReadChoicesAndAnswer read_choices_and_answer(std::string_view choices_text,
                                             std::string_view accepted_answers_text) {
    std::vector<std::string> choices = list_or_empty(choices_text);
    std::vector<std::string> accepted = list_or_empty(accepted_answers_text);
    ReadChoicesAndAnswer result;
    if (!choices.empty()) {
        if (!accepted.empty()) {
            // Only the first accepted answer counts. Example: accepted [" paris "] and choices
            // ["Paris", "Rome"] give ["*Paris", "Rome"]. Only the first matching choice is marked,
            // and nothing is marked when none matches.
            const std::string_view wanted = text::trim_white_space(accepted.front());
            for (auto& choice : choices) {
                if (text::equals_ignoring_ascii_case(text::trim_white_space(choice), wanted)) {
                    choice.insert(choice.begin(), '*');
                    break;
                }
            }
        }
        result.choices = std::move(choices);
    } else if (!accepted.empty()) {
        result.answer = std::move(accepted.front());
    }
    return result;
}

}  // namespace lq::db
