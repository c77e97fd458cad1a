// Which file holds a connection's database, so that an operation that writes a file the user
// names can tell when that name reaches the database itself.
#pragma once

#include <optional>

#include "common/files/file_identity.h"
#include "db/connection.h"

namespace lq::db {

// The file of the connection's main database as it is found now under the name SQLite opened
// it by; nothing for a database without a file (in memory) or one whose name leads nowhere
// now (removed, or in a folder this user may no longer look into).
std::optional<files::FileIdentity> main_database_file(const Connection& connection);

}  // namespace lq::db
