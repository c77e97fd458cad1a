// Backup export (written beside the old file, read back and checked before it replaces it) and
// import (the whole document read first, then every table replaced in one transaction).
#include "db/queries/backup.h"

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "db/backup/backup_reader.h"
#include "db/backup/backup_tables.h"
#include "db/backup/backup_writer.h"
#include "common/files/file_replacement.h"
#include "common/files/text_file.h"
#include "db/transaction.h"

namespace lq::db {
namespace {

struct RowCounts {
    std::size_t students = 0;
    std::size_t subjects = 0;
    std::size_t cards = 0;
    std::size_t attempts = 0;
    bool operator==(const RowCounts&) const = default;
};

RowCounts counts_of(const AppBackup& backup) {
    return {backup.students.size(), backup.subjects.size(), backup.cards.size(),
            backup.attempts.size()};
}

std::string with_counts(const char* before_students, const RowCounts& n) {
    return before_students + std::to_string(n.students) + " students, " +
           std::to_string(n.subjects) + " subjects, " + std::to_string(n.cards) + " cards, and " +
           std::to_string(n.attempts) + " attempts.";
}

// Frees the memory of a value that is no longer needed, so that the file text and the
// records are not held side by side longer than necessary.
template <class T>
void release(T& value) {
    T empty;
    std::swap(value, empty);
}

// The answer to an allocation failure inside either operation; SQLite's own allocation failures
// come back from the engine with the same words.
constexpr const char* kOutOfMemory = "out of memory";

constexpr const char* kRolledBack =
    "Import failed and was safely rolled back. Your current data is untouched. Error: ";

// Ends an import that failed after BEGIN: rolls its transaction back and answers the
// rolled-back text with `cause`, or the rollback's own error when that fails. When a write
// fails (a full disk, an I/O error) SQLite may already have rolled the whole transaction back
// by itself; the data is then as it was before BEGIN and the rolled-back text stands.
Unexpected<std::string> rolled_back(Transaction& transaction, const std::string& cause) {
    if (auto done = transaction.rollback(); !done) return unexpected(std::move(done).error().message);
    return unexpected(kRolledBack + cause);
}

Expected<std::string, std::string> export_steps(Connection& connection, const std::string& path) {
    auto tables = read_backup_tables(connection);
    if (!tables) return unexpected(std::move(tables).error().message);
    const RowCounts written = counts_of(*tables);

    std::string text;
    try {
        text = backup_to_pretty_json(*tables);
    } catch (const std::bad_alloc&) {
        throw;  // not the writer's own failure: answered as for the whole export
    } catch (const std::exception& failure) {
        return unexpected(std::string(failure.what()));
    }
    release(*tables);

    // The old file at `path` stays untouched until the new one is complete and verified.
    auto file = files::FileReplacement::begin(path);
    if (!file) return unexpected(std::move(file).error());
    if (auto done = file->write_and_sync(text); !done) return unexpected(std::move(done).error());
    release(text);

    auto read_back = files::read_utf8_file(file->pending_path());
    if (!read_back) {
        return unexpected("Failed to read backup file for verification: " + read_back.error());
    }
    auto document = parse_backup(*read_back);
    release(*read_back);
    if (!document) {
        return unexpected("Backup file is corrupted or invalid: " + document.error().text());
    }
    const RowCounts found = counts_of(*document);
    release(*document);
    if (found != written) {
        return unexpected(std::string(
            "Backup verification failed. File counts do not match database. Backup may be "
            "corrupted."));
    }

    // Made before the file is moved into place, so that nothing is left to fail after it.
    std::string verified = with_counts("Backup verified! Safe to restore. Includes ", found);
    if (auto done = file->commit(); !done) return unexpected(std::move(done).error());
    return verified;
}

Expected<std::string, std::string> import_steps(Connection& connection, const std::string& path) {
    auto text = files::read_utf8_file(path);
    if (!text) return unexpected("Cannot read file: " + text.error());
    auto document = parse_backup(*text);
    release(*text);
    if (!document) return unexpected("Invalid backup file format: " + document.error().text());
    const RowCounts added = counts_of(*document);

    auto transaction = Transaction::begin(connection);
    if (!transaction) return unexpected(std::move(transaction).error().message);
    try {
        auto replaced = replace_backup_tables(connection, *document);
        release(*document);
        if (!replaced) return rolled_back(*transaction, replaced.error().message);

        // Made before COMMIT, so that nothing is left to fail once the data is replaced.
        std::string added_text = with_counts("Import successful! Added ", added);
        if (auto committed = transaction->commit(); !committed) {
            return unexpected(std::move(committed).error().message);
        }
        return added_text;
    } catch (const std::bad_alloc&) {
        return rolled_back(*transaction, kOutOfMemory);
    }
}

}  // namespace

// Running out of memory fails the one operation, not the program: by the time the failure
// reaches here, everything the operation held is freed (and an unfinished export file removed),
// and the import's transaction, if one was begun, is rolled back; the data is untouched.
Expected<std::string, std::string> export_backup(Connection& connection, const std::string& path) {
    try {
        return export_steps(connection, path);
    } catch (const std::bad_alloc&) {
        return unexpected(std::string(kOutOfMemory));
    }
}

Expected<std::string, std::string> import_backup(Connection& connection, const std::string& path) {
    try {
        return import_steps(connection, path);
    } catch (const std::bad_alloc&) {
        return unexpected(kRolledBack + std::string(kOutOfMemory));
    }
}

}  // namespace lq::db
