// The rows of the four backed-up tables: read all of them, or replace all of them.
#pragma once

#include "db/connection.h"
#include "db/backup/backup_document.h"

namespace lq::db {

// Every row of students, subjects, cards and attempts, each table in the order SQLite scans it.
Result<AppBackup> read_backup_tables(Connection& connection);

// Empties attempts, cards, subjects and students (in that order) and inserts the backup's rows
// list by list, stopping at the first failing statement. Opens no transaction of its own.
Result<void> replace_backup_tables(Connection& connection, const AppBackup& backup);

}  // namespace lq::db
