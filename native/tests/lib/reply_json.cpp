/*
 * Builds the general-purpose JSON value for each reply record kind. Each record overload takes the
 * record by value, moves its texts into a fresh object reserved for its member count, and sets the
 * keys in a fixed order. Optional members pass through or_null, so an empty optional becomes null.
 * Booleans and the attempt id go in as JSON booleans and numbers, and NoValue becomes null.
 */
#include "lib/reply_json.h"

#include <cstddef>
#include <utility>

namespace lq::app {
namespace {

template <class T>
shell::Json or_null(std::optional<T>& value) {
    // The contained value is moved out, so the optional stays engaged but holds a moved-from value
    // afterwards.
    return value ? shell::Json(std::move(*value)) : shell::Json(nullptr);
}

// An empty object with room for its members, so that filling it never moves them.
shell::Json object_with_room_for(std::size_t members) {
    shell::Json object = shell::Json::object();
    // The reserve call depends on the object's storage being a vector-like ordered map; a
    // tree-based map would have no reserve.
    object.get_ref<shell::Json::object_t&>().reserve(members);
    return object;
}

}  // namespace

shell::Json to_reply_json(NoValue) { return nullptr; }

shell::Json to_reply_json(bool value) { return value; }

shell::Json to_reply_json(std::string message) { return shell::Json(std::move(message)); }

shell::Json to_reply_json(Student student) {
    shell::Json object = object_with_room_for(2);
    object["id"] = std::move(student.id);
    object["name"] = std::move(student.name);
    return object;
}

shell::Json to_reply_json(db::Subject subject) {
    shell::Json object = object_with_room_for(3);
    object["id"] = std::move(subject.id);
    object["name"] = std::move(subject.name);
    object["is_published"] = subject.is_published;
    return object;
}

shell::Json to_reply_json(Card card) {
    shell::Json object = object_with_room_for(6);
    object["id"] = std::move(card.id);
    object["question"] = std::move(card.question);
    object["answer"] = std::move(card.answer);
    // choices is null when absent, but an empty list when present with no entries.
    object["choices"] = or_null(card.choices);
    object["subject_id"] = std::move(card.subject_id);
    object["student_id"] = std::move(card.student_id);
    return object;
}

shell::Json to_reply_json(DashboardAttempt attempt) {
    shell::Json object = object_with_room_for(6);
    // The id is stored as a JSON integer, so negative and int64-limit values keep their sign and
    // digits.
    object["id"] = attempt.id;
    object["card_id"] = std::move(attempt.card_id);
    object["is_correct"] = attempt.is_correct;
    object["submitted_answer"] = std::move(attempt.submitted_answer);
    object["timestamp"] = std::move(attempt.timestamp);
    object["question"] = or_null(attempt.question);
    return object;
}

shell::Json to_reply_json(db::SettingsSummary summary) {
    shell::Json object = object_with_room_for(3);
    object["is_pin_set"] = summary.is_pin_set;
    object["security_question_1"] = or_null(summary.security_question_1);
    object["security_question_2"] = or_null(summary.security_question_2);
    return object;
}

}  // namespace lq::app
