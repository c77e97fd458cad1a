// The card JSON text that the card commands hand to the store: one compact JSON object whose
// members stand in the byte order of their keys (a, choices, q, student_id, subject_id), every
// member always written, null included.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/expected.h"

namespace lq::app {

struct CardFields {
    std::string question;
    std::optional<std::string> answer;
    std::optional<std::vector<std::string>> choices;
    std::optional<std::string> subject_id;
};

// For create_card: a, choices, q, student_id, subject_id.
Expected<std::string, std::string> card_json_for_create(const CardFields& fields,
                                                        const std::string& student_id);
// For update_card: a, choices, q, subject_id (no student_id member).
Expected<std::string, std::string> card_json_for_update(const CardFields& fields);

}  // namespace lq::app
