// The compact JSON text of every reply, written straight from the reply records into one
// buffer by the one JSON writer: records as objects with their keys in a fixed order, lists as
// arrays in list order, absent optional values as null. A text of the reply that is not valid
// UTF-8 is treated by the rule of whoever receives the reply (the window writes U+FFFD for its
// bad bytes; the command host refuses the reply, saying why).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "json/record_writer.h"
#include "json/writer.h"
#include "lib/commands/reply_records.h"

namespace lq::app {

using ReplyWriter = json::Writer<std::string>;

// The start of the error text of a reply refused for a text that is not valid UTF-8; the
// writer's description of the fault follows it.
inline constexpr std::string_view kUnwritableReplyText = "the reply cannot be written as JSON: ";

// A command that only changes data replies null.
inline void write_reply(ReplyWriter& out, NoValue) { out.null(); }

// Any other reply value (a flag, a text, a record, a list) in the writer's compact form.
template <class Value>
void write_reply(ReplyWriter& out, const Value& value) {
    json::write_field_value(out, value);
}

template <class Record>
void write_reply(ReplyWriter& out, const memory::ArenaList<Record>& list) {
    json::write_field_value(out, list.records());
}

// About how many bytes the text of one value takes (the escapes of its texts not counted), so
// that the buffer is allocated once.
inline std::size_t reply_size_hint(NoValue) { return 4; }

template <class Value>
std::size_t reply_size_hint(const Value& value) {
    return json::written_size_hint(value);
}

template <class Record>
std::size_t reply_size_hint(const memory::ArenaList<Record>& list) {
    return json::written_size_hint(list.records());
}

template <class Value>
Expected<std::string, json::Utf8Fault> reply_text(const Value& value, json::InvalidUtf8 rule) {
    std::string text;
    text.reserve(reply_size_hint(value));
    ReplyWriter out(text, rule);
    write_reply(out, value);
    if (!out.ok()) return unexpected(*out.fault());
    return text;
}

}  // namespace lq::app
