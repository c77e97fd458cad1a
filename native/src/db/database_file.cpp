#include "db/database_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>

namespace lq::db {
namespace {

// The names SQLite gives the files it makes beside a database named `database`: the rollback
// journal, the write-ahead log and its shared-memory index.
constexpr std::string_view kSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

// A super-journal, made when one transaction writes several attached databases: the database's
// name, "-mj", six upper-case hex digits, "9" and two more.
constexpr std::string_view kSuperJournalMark = "-mj";
constexpr std::size_t kSuperJournalDigits = 9;
constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";

// `suffix`: what follows the database's name in a super-journal's name.
bool is_super_journal_suffix(std::string_view suffix) {
    return suffix.size() == kSuperJournalMark.size() + kSuperJournalDigits &&
           suffix.substr(0, kSuperJournalMark.size()) == kSuperJournalMark &&
           suffix.substr(kSuperJournalMark.size()).find_first_not_of(kUpperHexDigits) == std::string_view::npos;
}

bool is_side_file_of(std::string_view name, std::string_view database) {
    if (name.size() <= database.size() || name.substr(0, database.size()) != database) return false;
    const std::string_view suffix = name.substr(database.size());
    return std::find(std::begin(kSideFileSuffixes), std::end(kSideFileSuffixes), suffix) !=
               std::end(kSideFileSuffixes) ||
           is_super_journal_suffix(suffix);
}

}  // namespace

std::optional<DatabaseFile> main_database_file_of(sqlite3* db) {
    // The full name SQLite opened the file by (links in it resolved), which the files it makes
    // beside the database are named after.
    const char* opened = sqlite3_db_filename(db, "main");
    if (opened == nullptr || *opened == '\0') return std::nullopt;
    const std::string path = opened;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
    struct stat file {};
    struct stat folder {};
    if (::stat(path.c_str(), &file) != 0) return std::nullopt;
    if (::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &folder) != 0) return std::nullopt;
    return DatabaseFile{files::identity_of(file), files::identity_of(folder), path.substr(slash + 1)};
}

OwnFile own_file_reached(const DatabaseFile& database, const files::WriteTarget& target,
                         std::span<const std::string_view> also_own) {
    if (target.is(database.file)) return OwnFile::the_database;
    struct stat folder {};
    if (::fstat(target.folder.get(), &folder) != 0 || files::identity_of(folder) != database.folder) {
        return OwnFile::none;
    }
    if (target.name == database.name) return OwnFile::the_database;
    if (is_side_file_of(target.name, database.name)) return OwnFile::its_data;
    if (std::find(also_own.begin(), also_own.end(), target.name) != also_own.end()) return OwnFile::its_data;
    return OwnFile::none;
}

}  // namespace lq::db
