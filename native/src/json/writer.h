// Writing: the backup file's two-space pretty form and compact JSON.
#pragma once

#include <string>

#include "db/records.h"

namespace lq::json {

std::string backup_to_pretty_json(const db::AppBackup& backup);

}  // namespace lq::json
