#include "db/backup_reference.h"

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lq::db {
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

constexpr auto kOnBadUtf8 = Json::error_handler_t::replace;

// One list member of the document. Each record is dumped on its own with two-space indentation
// and shifted two levels deeper, which yields exactly the bytes of dumping the whole document at
// once (a dumped string never holds a raw line feed) without building the document in memory.
template <class Row>
void append_list(std::string& out, std::string_view key, const std::vector<Row>& rows,
                 Json (*row_json)(const Row&), bool last) {
    out += "  ";
    out += Json(std::string(key)).dump();
    out += ": ";
    if (rows.empty()) {
        out += "[]";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string record = row_json(rows[i]).dump(2, ' ', false, kOnBadUtf8);
            std::string_view rest = record;
            for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos; feed = rest.find('\n')) {
                out += "    ";
                out += rest.substr(0, feed + 1);
                rest.remove_prefix(feed + 1);
            }
            out += "    ";
            out += rest;
            out += i + 1 < rows.size() ? ",\n" : "\n";
        }
        out += "  ]";
    }
    out += last ? "\n" : ",\n";
}

}  // namespace

// Texts read from the database are UTF-8; should one not be, its bad bytes are written as U+FFFD
// instead of an exception escaping the writer.
std::string backup_to_pretty_json(const db::AppBackup& backup) {
    std::string out = "{\n";
    append_list(out, "students", backup.students, &student_json, false);
    append_list(out, "subjects", backup.subjects, &subject_json, false);
    append_list(out, "cards", backup.cards, &card_json, false);
    append_list(out, "attempts", backup.attempts, &attempt_json, true);
    out += "}";
    return out;
}

}  // namespace lq::db
