// The JSON form of every reply through the general-purpose library (records as objects with
// their keys in a fixed order, lists as arrays in list order, absent optional values as null):
// the reference that the reply writer is held against, byte for byte.
#pragma once

#include <string>
#include <vector>

#include "db/records/settings_summary.h"
#include "db/records/subject.h"
#include "lib/commands/reply_records.h"
#include "shell/core/invocation.h"

namespace lq::app {

shell::Json to_reply_json(NoValue);
shell::Json to_reply_json(bool value);
// Records are taken by value: their texts move into the reply instead of being copied.
shell::Json to_reply_json(std::string message);
shell::Json to_reply_json(Student student);
shell::Json to_reply_json(db::Subject subject);
shell::Json to_reply_json(Card card);
shell::Json to_reply_json(DashboardAttempt attempt);
shell::Json to_reply_json(db::SettingsSummary summary);

template <class Record>
shell::Json to_reply_json(std::vector<Record> records) {
    shell::Json list = shell::Json::array();
    list.get_ref<shell::Json::array_t&>().reserve(records.size());
    for (auto& record : records) list.push_back(to_reply_json(std::move(record)));
    return list;
}

template <class Record>
shell::Json to_reply_json(memory::ArenaList<Record> list) {
    return to_reply_json(std::move(list.records()));
}

}  // namespace lq::app
