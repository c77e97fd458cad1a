#include "db/database_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace lq::db {

std::optional<files::FileIdentity> main_database_file(const Connection& connection) {
    const char* name = sqlite3_db_filename(connection.handle(), "main");
    if (name == nullptr || *name == '\0') return std::nullopt;
    struct stat info {};
    if (::stat(name, &info) != 0) return std::nullopt;
    return files::identity_of(info);
}

}  // namespace lq::db
