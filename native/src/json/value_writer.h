// A value of the general-purpose JSON library (the shell's arguments and the built-in commands'
// replies) written by the one writer, compact, members in their stored order. The library is the
// caller's: this header names none of its types.
#pragma once

#include <cstdint>
#include <string>

#include "common/expected.h"
#include "json/writer.h"

namespace lq::json {

template <class Out, class Value>
void write_value(Writer<Out>& out, const Value& value) {
    if (value.is_null()) {
        out.null();
    } else if (value.is_boolean()) {
        out.boolean(value.template get<bool>());
    } else if (value.is_number_unsigned()) {
        out.raw(std::to_string(value.template get<unsigned long long>()));
    } else if (value.is_number_integer()) {
        out.integer(value.template get<std::int64_t>());
    } else if (value.is_number_float()) {
        // No reply holds a fraction; the library's own form of the number is kept for one.
        out.raw(value.dump());
    } else if (value.is_string()) {
        out.string(value.template get_ref<const std::string&>());
    } else if (value.is_array()) {
        out.raw("[");
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.raw(",");
            first = false;
            write_value(out, element);
        }
        out.raw("]");
    } else if (value.is_object()) {
        out.raw("{");
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first) out.raw(",");
            first = false;
            out.string(member.key());
            out.raw(":");
            write_value(out, member.value());
        }
        out.raw("}");
    } else {
        // Binary values never reach a reply.
        out.null();
    }
}

// The compact text of `value`, or where a text in it is not UTF-8 (with InvalidUtf8::refuse).
template <class Value>
Expected<std::string, Utf8Fault> value_text(const Value& value, InvalidUtf8 rule) {
    std::string text;
    Writer<std::string> out(text, rule);
    write_value(out, value);
    if (!out.ok()) return unexpected(*out.fault());
    return text;
}

// The compact text of `value`, the bad bytes of a text in it that is not UTF-8 written as
// U+FFFD: this cannot fail.
template <class Value>
std::string value_text_replacing_bad_utf8(const Value& value) {
    std::string text;
    Writer<std::string> out(text, InvalidUtf8::replace);
    write_value(out, value);
    return text;
}

}  // namespace lq::json
