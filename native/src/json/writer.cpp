#include "json/writer.h"

#include <nlohmann/json.hpp>

namespace lq::json {
namespace {

using Json = nlohmann::ordered_json;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json student_json(const db::ExportStudent& s) {
    Json out = Json::object();
    out["id"] = s.id;
    out["display_name"] = s.display_name;
    out["grade_range"] = s.grade_range;
    return out;
}

Json subject_json(const db::ExportSubject& s) {
    Json out = Json::object();
    out["id"] = s.id;
    out["name"] = s.name;
    out["is_published"] = s.is_published;
    return out;
}

Json card_json(const db::ExportCard& c) {
    Json out = Json::object();
    out["id"] = c.id;
    out["type"] = c.type;
    out["question"] = c.question;
    out["choices"] = c.choices;
    out["accepted_answers"] = c.accepted_answers;
    out["source"] = c.source;
    out["status"] = c.status;
    out["grade_range"] = c.grade_range;
    out["difficulty"] = c.difficulty;
    out["subject_id"] = optional_text(c.subject_id);
    out["student_id"] = optional_text(c.student_id);
    return out;
}

Json attempt_json(const db::ExportAttempt& a) {
    Json out = Json::object();
    out["id"] = a.id;
    out["student_id"] = a.student_id;
    out["card_id"] = a.card_id;
    out["submitted_answer"] = a.submitted_answer;
    out["is_correct"] = a.is_correct;
    out["attempt_number"] = a.attempt_number;
    out["attempted_at"] = a.attempted_at;
    return out;
}

template <class Row>
Json list_json(const std::vector<Row>& rows, Json (*row_json)(const Row&)) {
    Json out = Json::array();
    for (const Row& row : rows) out.push_back(row_json(row));
    return out;
}

}  // namespace

std::string backup_to_pretty_json(const db::AppBackup& backup) {
    Json doc = Json::object();
    doc["students"] = list_json(backup.students, &student_json);
    doc["subjects"] = list_json(backup.subjects, &subject_json);
    doc["cards"] = list_json(backup.cards, &card_json);
    doc["attempts"] = list_json(backup.attempts, &attempt_json);
    // Texts read from the database are UTF-8; should one not be, its bad bytes become U+FFFD
    // instead of an exception escaping the writer.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lq::json
