// The backup document and its four kinds of rows, read by their descriptions.
#include "db/backup/backup_reader.h"

#include "json/fields.h"
#include "json/limits.h"

namespace lq::db {

json::Result<AppBackup> parse_backup(std::string_view text) {
    return json::decode_document<AppBackup>(text, json::kNestingLimit);
}

}  // namespace lq::db
