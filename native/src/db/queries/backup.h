// Backup export (with read-back verification) and import (one transaction). Both answer a
// success text or an error text, never a database error value; running out of memory is one of
// their error texts ("out of memory"; for the import inside its rolled-back text), not a throw.
#pragma once

#include <string>

#include "common/expected.h"
#include "db/connection.h"

namespace lq::db {

Expected<std::string, std::string> export_backup(Connection& connection, const std::string& path);
Expected<std::string, std::string> import_backup(Connection& connection, const std::string& path);

}  // namespace lq::db
