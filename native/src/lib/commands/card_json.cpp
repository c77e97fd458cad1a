#include "lib/commands/card_json.h"

#include "json/record_writer.h"
#include "json/writer.h"

namespace lq::app {
namespace {

using Writer = json::Writer<std::string>;

// The members in the byte order of their keys; `student_id` only when one is given. A text
// that is not valid UTF-8 cannot be written as JSON: that comes back as an error text.
Expected<std::string, std::string> card_json(const CardFields& fields, const std::string* student_id) {
    std::string text;
    Writer out(text, json::InvalidUtf8::refuse);
    out.raw(R"({"a":)");
    json::write_field_value(out, fields.answer);
    out.raw(R"(,"choices":)");
    json::write_field_value(out, fields.choices);
    out.raw(R"(,"q":)");
    out.string(fields.question);
    if (student_id != nullptr) {
        out.raw(R"(,"student_id":)");
        out.string(*student_id);
    }
    out.raw(R"(,"subject_id":)");
    json::write_field_value(out, fields.subject_id);
    out.raw("}");
    if (!out.ok()) return unexpected(json::fault_text(*out.fault()));
    return text;
}

}  // namespace

Expected<std::string, std::string> card_json_for_create(const CardFields& fields,
                                                        const std::string& student_id) {
    return card_json(fields, &student_id);
}

Expected<std::string, std::string> card_json_for_update(const CardFields& fields) {
    return card_json(fields, nullptr);
}

}  // namespace lq::app
