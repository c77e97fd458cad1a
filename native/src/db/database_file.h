// Which files on disk are the database's own: the database file itself, and the folder it lies
// in, where SQLite makes the files it keeps beside it (its journal, its write-ahead log and
// shared-memory index, a super-journal), each named after the database file. Taken when the
// database is opened, so that they are still known after the folder has been moved or renamed,
// or the name the file was opened by leads elsewhere: an operation that writes a file the user
// names can tell when that name reaches one of them.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/files/file_identity.h"
#include "common/files/write_target.h"

namespace lq::db {

struct DatabaseFile {
    files::FileIdentity file;    // the database file
    files::FileIdentity folder;  // the folder that holds it, and the files SQLite makes beside it
    std::string name;            // its name in that folder
};

// The main database's file of `db`, just opened; nothing for a database without a file (in
// memory, or a temporary one), or one whose file cannot be looked at.
std::optional<DatabaseFile> main_database_file_of(sqlite3* db);

enum class OwnFile {
    none,          // not one of the program's files
    the_database,  // the database file, by any name or link, or its name in its folder
    its_data,      // a file that SQLite makes beside the database, or one of `also_own` there
};

// Which of the database's own files writing `target` would reach. Besides the database and the
// names SQLite gives the files beside it, the names in `also_own` count as the program's own in
// the database's folder. A file there counts whether or not it exists yet.
OwnFile own_file_reached(const DatabaseFile& database, const files::WriteTarget& target,
                         std::span<const std::string_view> also_own);

}  // namespace lq::db
