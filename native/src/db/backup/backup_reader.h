// Reading the backup document with the strict decoder: every row by its field table, with the
// decoder's exact messages and stopping points.
#pragma once

#include <string_view>

#include "db/backup/backup_document.h"
#include "json/error.h"

namespace lq::db {

json::Result<AppBackup> parse_backup(std::string_view text);

}  // namespace lq::db
