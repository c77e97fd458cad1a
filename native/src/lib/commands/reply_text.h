// The compact JSON text of every reply, written straight from the reply records into one
// buffer by the one JSON writer: records as objects with their keys in a fixed order, lists as
// arrays in list order, absent optional values as null. A text of the reply that is not valid
// UTF-8 is treated by the rule of whoever receives the reply (the window writes U+FFFD for its
// bad bytes; the command host refuses the reply, saying why).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"
#include "json/record_writer.h"
#include "json/writer.h"
#include "lib/commands/reply_records.h"

namespace lq::app {

using ReplyWriter = json::Writer<std::string>;

// The start of the error text of a reply refused for a text that is not valid UTF-8; the
// writer's description of the fault follows it.
inline constexpr std::string_view kUnwritableReplyText = "the reply cannot be written as JSON: ";

void write_reply(ReplyWriter& out, NoValue);
void write_reply(ReplyWriter& out, bool value);
void write_reply(ReplyWriter& out, const std::string& message);

// About how many bytes the text of one value takes (the escapes of its texts not counted), so
// that the buffer is allocated once.
std::size_t reply_size_hint(NoValue);
std::size_t reply_size_hint(bool);
std::size_t reply_size_hint(const std::string& message);

// A record: an object of its described fields.
template <records::described Record>
void write_reply(ReplyWriter& out, const Record& record) {
    json::write_record(out, record);
}

template <records::described Record>
std::size_t reply_size_hint(const Record& record) {
    return json::record_size_hint(record);
}

template <class Record>
void write_reply(ReplyWriter& out, const std::vector<Record>& records) {
    out.raw("[");
    bool first = true;
    for (const Record& record : records) {
        if (!first) out.raw(",");
        first = false;
        write_reply(out, record);
    }
    out.raw("]");
}

template <class Record>
std::size_t reply_size_hint(const std::vector<Record>& records) {
    std::size_t size = 2;
    for (const Record& record : records) size += reply_size_hint(record) + 1;
    return size;
}

template <class Record>
void write_reply(ReplyWriter& out, const memory::ArenaList<Record>& list) {
    write_reply(out, list.records());
}

template <class Record>
std::size_t reply_size_hint(const memory::ArenaList<Record>& list) {
    return reply_size_hint(list.records());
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
