// Writing: the backup file's two-space pretty form and compact JSON.
#pragma once

#include <string>

#include "db/backup/backup_document.h"

namespace lq::db {

std::string backup_to_pretty_json(const db::AppBackup& backup);

}  // namespace lq::db
