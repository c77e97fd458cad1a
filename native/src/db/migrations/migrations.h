// Brings a freshly opened database to schema version 2 (user_version).
#pragma once

#include "db/connection.h"

namespace lq::db {

Result<void> run_migrations(Connection& connection);

}  // namespace lq::db
