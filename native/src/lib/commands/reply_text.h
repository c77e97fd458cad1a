// The compact JSON text of every reply, written straight from the reply records into one
// buffer: byte for byte what to_reply_json(value).dump() gives, without building that value.
// Nothing is returned when a text of the reply is not valid UTF-8: the caller then sends the
// general value, whose consumers each have their own way with such bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lib/commands/json_text_out.h"
#include "lib/commands/reply_records.h"

namespace lq::app {

void write_reply(JsonTextOut& out, NoValue);
void write_reply(JsonTextOut& out, bool value);
void write_reply(JsonTextOut& out, const std::string& message);
void write_reply(JsonTextOut& out, const Student& student);
void write_reply(JsonTextOut& out, const db::Subject& subject);
void write_reply(JsonTextOut& out, const Card& card);
void write_reply(JsonTextOut& out, const DashboardAttempt& attempt);
void write_reply(JsonTextOut& out, const db::SettingsSummary& summary);

// About how many bytes the text of one value takes (the escapes of its texts not counted), so
// that the buffer is allocated once.
std::size_t reply_size_hint(NoValue);
std::size_t reply_size_hint(bool);
std::size_t reply_size_hint(const std::string& message);
std::size_t reply_size_hint(const Student& student);
std::size_t reply_size_hint(const db::Subject& subject);
std::size_t reply_size_hint(const Card& card);
std::size_t reply_size_hint(const DashboardAttempt& attempt);
std::size_t reply_size_hint(const db::SettingsSummary& summary);

template <class Record>
void write_reply(JsonTextOut& out, const std::vector<Record>& records) {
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
void write_reply(JsonTextOut& out, const memory::ArenaList<Record>& list) {
    write_reply(out, list.records());
}

template <class Record>
std::size_t reply_size_hint(const memory::ArenaList<Record>& list) {
    return reply_size_hint(list.records());
}

template <class Value>
std::optional<std::string> reply_text(const Value& value) {
    JsonTextOut out(reply_size_hint(value));
    write_reply(out, value);
    if (!out.valid()) return std::nullopt;
    return std::move(out).take();
}

}  // namespace lq::app
