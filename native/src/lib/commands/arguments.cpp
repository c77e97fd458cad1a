/*
 * Reads typed arguments from one invocation payload and turns each failure into the page's
 * invalid-args text through refuse, which hands the key, the command name and a detail to
 * shell::invalid_args_text. Every typed reader calls find first: a bytes payload is refused for
 * any key, and a JSON payload that is not an object gives nullptr, just as a missing key does.
 * Only after that is the member's type checked. Required readers turn nullptr into the missing-key
 * refusal, while the optional readers treat missing and null alike as absent.
 */
#include "lib/commands/arguments.h"

#include <limits>
#include <variant>

#include "json/value_description.h"
#include "lib/commands/value_description.h"
#include "shell/core/invalid_args.h"

namespace lq::app {

ArgumentRefusal Arguments::refuse(std::string_view key, const std::string& detail) const {
    return shell::invalid_args_text(key, command_, detail);
}

// For command get_cards and key studentId, the detail reads: command get_cards missing required
// key studentId.
ArgumentRefusal Arguments::missing(std::string_view key) const {
    std::string detail = "command ";
    detail.append(command_);
    detail += " missing required key ";
    detail.append(key);
    return refuse(key, detail);
}

ArgumentRefusal Arguments::invalid_type(std::string_view key, const shell::Json& value,
                                        std::string_view expected) const {
    return refuse(key, json::invalid_type_message(describe_value(value), expected));
}

ArgumentResult<const shell::Json*> Arguments::find(std::string_view key) const {
    // A bytes payload has no keys, so this refuses instead of reporting the key as missing; a
    // bytes call is therefore refused at the first key its command reads.
    if (std::holds_alternative<shell::RawBytes>(payload_)) {
        std::string detail = "command ";
        detail.append(command_);
        detail += " expected a value for key ";
        detail.append(key);
        detail += " but the IPC call used a bytes payload";
        return unexpected(refuse(key, detail));
    }
    const auto& object = std::get<shell::Json>(payload_);
    // A payload that is JSON but not an object, such as an array or null, gives nullptr for every
    // key, so required readers report the key as missing.
    if (!object.is_object()) return static_cast<const shell::Json*>(nullptr);
    const auto it = object.find(std::string(key));
    if (it == object.end()) return static_cast<const shell::Json*>(nullptr);
    return &*it;
}

ArgumentResult<std::string> Arguments::text(std::string_view key) const {
    auto found = find(key);
    if (!found) return unexpected(std::move(found).error());
    const shell::Json* value = *found;
    if (value == nullptr) return unexpected(missing(key));
    if (!value->is_string()) return unexpected(invalid_type(key, *value, "a string"));
    return value->get<std::string>();
}

ArgumentResult<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
    auto found = find(key);
    if (!found) return unexpected(std::move(found).error());
    const shell::Json* value = *found;
    if (value == nullptr || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return unexpected(invalid_type(key, *value, "a string"));
    return std::optional<std::string>(value->get<std::string>());
}

ArgumentResult<std::optional<std::vector<std::string>>> Arguments::optional_text_list(
    std::string_view key) const {
    using List = std::vector<std::string>;
    auto found = find(key);
    if (!found) return unexpected(std::move(found).error());
    const shell::Json* value = *found;
    if (value == nullptr || value->is_null()) return std::optional<List>();
    if (!value->is_array()) return unexpected(invalid_type(key, *value, "a sequence"));
    List items;
    items.reserve(value->size());
    // A single element that is not a string refuses the whole list, and the refusal describes that
    // element, not the array.
    for (const auto& element : *value) {
        if (!element.is_string()) return unexpected(invalid_type(key, element, "a string"));
        items.push_back(element.get<std::string>());
    }
    return std::optional<List>(std::move(items));
}

ArgumentResult<bool> Arguments::boolean(std::string_view key) const {
    auto found = find(key);
    if (!found) return unexpected(std::move(found).error());
    const shell::Json* value = *found;
    if (value == nullptr) return unexpected(missing(key));
    if (!value->is_boolean()) return unexpected(invalid_type(key, *value, "a boolean"));
    return value->get<bool>();
}

ArgumentResult<std::int32_t> Arguments::int32(std::string_view key) const {
    auto found = find(key);
    if (!found) return unexpected(std::move(found).error());
    const shell::Json* value = *found;
    if (value == nullptr) return unexpected(missing(key));
    // A JSON integer is stored as either unsigned or signed, and each kind is range-checked in its
    // own type before narrowing. Floats fall through to the type refusal, 5.0 included.
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    bool in_range = false;
    if (value->is_number_unsigned()) {
        in_range = value->get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
    } else if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        in_range = number >= low && number <= high;
    } else {
        return unexpected(invalid_type(key, *value, "i32"));
    }
    // Being out of range is a value refusal, not a type refusal: 2147483648 and -2147483649 are
    // integers of the wrong size, not of the wrong kind.
    if (!in_range) {
        return unexpected(refuse(key, json::invalid_value_message(describe_value(*value), "i32")));
    }
    // Both stored kinds read back as int64 without loss, because the range check has already
    // passed.
    return static_cast<std::int32_t>(value->get<std::int64_t>());
}

}  // namespace lq::app
