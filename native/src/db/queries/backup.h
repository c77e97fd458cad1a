// Backup export (with read-back verification) and import (one transaction). Both answer a
// success text or an error text, never a database error value; running out of memory is one of
// their error texts too, in the words of the step it stopped ("out of memory" where the step has
// no words of its own), not a throw.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "db/connection.h"

namespace lq::db {

// Refuses a `path` that reaches one of the program's own files: the database (by any name, link
// or hard link, also after its folder was moved) and, in the database's folder, the files SQLite
// makes beside it and those named in `also_own`, whether they exist yet or not.
Expected<std::string, std::string> export_backup(Connection& connection, const std::string& path,
                                                 std::span<const std::string_view> also_own = {});
Expected<std::string, std::string> import_backup(Connection& connection, const std::string& path);

}  // namespace lq::db
