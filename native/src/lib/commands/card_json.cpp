#include "lib/commands/card_json.h"

#include <nlohmann/json.hpp>

namespace lq::app {
namespace {

// nlohmann::json keeps object members in a std::map, so they come out in key order.
using KeyOrderedJson = nlohmann::json;

template <class T>
KeyOrderedJson or_null(const std::optional<T>& value) {
    return value ? KeyOrderedJson(*value) : KeyOrderedJson(nullptr);
}

KeyOrderedJson base_object(const CardFields& fields) {
    KeyOrderedJson object = KeyOrderedJson::object();
    object["a"] = or_null(fields.answer);
    object["choices"] = or_null(fields.choices);
    object["q"] = fields.question;
    object["subject_id"] = or_null(fields.subject_id);
    return object;
}

// Compact form. Texts that are not valid UTF-8 cannot be written as JSON; that comes back as an
// error text instead of an exception.
Expected<std::string, std::string> compact(const KeyOrderedJson& object) {
    try {
        return object.dump();
    } catch (const KeyOrderedJson::exception& error) {
        return unexpected(std::string(error.what()));
    }
}

}  // namespace

Expected<std::string, std::string> card_json_for_create(const CardFields& fields,
                                                        const std::string& student_id) {
    KeyOrderedJson object = base_object(fields);
    object["student_id"] = student_id;
    return compact(object);
}

Expected<std::string, std::string> card_json_for_update(const CardFields& fields) {
    return compact(base_object(fields));
}

}  // namespace lq::app
