// The backup document's two-space pretty text through nlohmann::ordered_json: the reference that
// the export's own writer (backup_text.h, straight from the rows) is held against byte for byte
// in the tests and the fuzz round trip. The export itself does not use it.
#pragma once

#include <string>

#include "db/backup/backup_document.h"

namespace lq::db {

std::string backup_to_pretty_json(const db::AppBackup& backup);

}  // namespace lq::db
