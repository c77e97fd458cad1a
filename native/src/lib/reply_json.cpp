/*
 * Turns each reply type into the shell's JSON value. Plain values convert directly, and each
 * record becomes an object with one key per field, where or_null turns an absent optional field
 * into JSON null. The header's vector template calls these overloads once per element to build a
 * list.
 */
#include "lib/reply_json.h"

namespace lq::app {
namespace {

// Wraps the held value, or gives null when it is empty; for a card's choices the held vector of
// strings becomes the value.
template <class T>
shell::Json or_null(const std::optional<T>& value) {
    return value ? shell::Json(*value) : shell::Json(nullptr);
}

}  // namespace

shell::Json to_reply_json(NoValue) { return nullptr; }

shell::Json to_reply_json(bool value) { return value; }

shell::Json to_reply_json(const std::string& message) { return message; }

shell::Json to_reply_json(const Student& student) {
    shell::Json object = shell::Json::object();
    object["id"] = student.id;
    object["name"] = student.name;
    return object;
}

shell::Json to_reply_json(const db::Subject& subject) {
    shell::Json object = shell::Json::object();
    object["id"] = subject.id;
    object["name"] = subject.name;
    object["is_published"] = subject.is_published;
    return object;
}

// Only choices can be null here: an absent answer, subject_id or student_id is sent as an empty
// string, as the record holds it.
shell::Json to_reply_json(const Card& card) {
    shell::Json object = shell::Json::object();
    object["id"] = card.id;
    object["question"] = card.question;
    object["answer"] = card.answer;
    object["choices"] = or_null(card.choices);
    object["subject_id"] = card.subject_id;
    object["student_id"] = card.student_id;
    return object;
}

shell::Json to_reply_json(const DashboardAttempt& attempt) {
    shell::Json object = shell::Json::object();
    object["id"] = attempt.id;
    object["card_id"] = attempt.card_id;
    object["is_correct"] = attempt.is_correct;
    object["submitted_answer"] = attempt.submitted_answer;
    object["timestamp"] = attempt.timestamp;
    object["question"] = or_null(attempt.question);
    return object;
}

// Each security question is null when the summary holds none, beside the is_pin_set boolean.
shell::Json to_reply_json(const db::SettingsSummary& summary) {
    shell::Json object = shell::Json::object();
    object["is_pin_set"] = summary.is_pin_set;
    object["security_question_1"] = or_null(summary.security_question_1);
    object["security_question_2"] = or_null(summary.security_question_2);
    return object;
}

}  // namespace lq::app
