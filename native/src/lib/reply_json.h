// The JSON form of every reply: records as objects with their keys in a fixed order, lists as
// arrays in list order, absent optional values as null.
#pragma once

#include <string>
#include <vector>

#include "db/records.h"
#include "lib/reply_records.h"
#include "shell/core/invocation.h"

namespace lq::app {

shell::Json to_reply_json(NoValue);
shell::Json to_reply_json(bool value);
shell::Json to_reply_json(const std::string& message);
shell::Json to_reply_json(const Student& student);
shell::Json to_reply_json(const db::Subject& subject);
shell::Json to_reply_json(const Card& card);
shell::Json to_reply_json(const DashboardAttempt& attempt);
shell::Json to_reply_json(const db::SettingsSummary& summary);

template <class Record>
shell::Json to_reply_json(const std::vector<Record>& records) {
    shell::Json list = shell::Json::array();
    for (const auto& record : records) list.push_back(to_reply_json(record));
    return list;
}

}  // namespace lq::app
