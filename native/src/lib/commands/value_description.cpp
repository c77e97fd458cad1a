/*
 * Names a received JSON value by its type for an argument refusal. Booleans, numbers and strings
 * go to the json module's describers, and containers and binary data get fixed words. A discarded
 * value reads as null, as does any type the switch does not list.
 */
#include "lib/commands/value_description.h"

#include <cstdint>
#include <string>

#include "json/value_description.h"

namespace lq::app {

std::string describe_value(const shell::Json& value) {
    using Type = shell::Json::value_t;
    switch (value.type()) {
        case Type::null: return "null";
        case Type::boolean: return json::describe_boolean(value.get<bool>());
        case Type::number_integer: return json::describe_integer(value.get<std::int64_t>());
        // Unsigned integers get the same integer description as signed ones.
        case Type::number_unsigned: return json::describe_integer(value.get<std::uint64_t>());
        case Type::number_float: return json::describe_floating(value.get<double>());
        case Type::string: return json::describe_string(value.get_ref<const std::string&>());
        case Type::array: return "sequence";
        case Type::object: return "map";
        case Type::binary: return "byte array";
        case Type::discarded: return "null";
    }
    return "null";
}

}  // namespace lq::app
