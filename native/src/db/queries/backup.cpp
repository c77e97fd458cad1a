// Backup export (written beside the old file, read back and checked before it replaces it) and
// import (the whole document read first, then every table replaced in one transaction).
#include "db/queries/backup.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/files/file_replacement.h"
#include "common/files/text_file.h"
#include "common/files/write_target.h"
#include "common/text/text_buffer.h"
#include "db/backup/backup_reader.h"
#include "db/backup/backup_scan.h"
#include "db/backup/backup_tables.h"
#include "db/backup/backup_text.h"
#include "db/database_file.h"
#include "db/lock_refusal_watch.h"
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

std::string with_counts(const char* before_students, const RowCounts& n) {
    return before_students + std::to_string(n.students) + " students, " +
           std::to_string(n.subjects) + " subjects, " + std::to_string(n.cards) + " cards, and " +
           std::to_string(n.attempts) + " attempts.";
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

RowCounts counts_of(const BackupScan& scan) {
    return {scan.students, scan.subjects, scan.cards, scan.attempts};
}

// The answer to an export whose target is the database file itself (by whatever name), which
// the export would destroy.
constexpr const char* kOwnDatabase =
    "this file is the program's own database; choose another file for the backup";

// Reads the file back into `text` and checks that it holds as many rows of each table as were
// written; the success text, or the failure's.
Expected<std::string, std::string> verified(const files::FileReplacement& file, text::TextBuffer& text,
                                            const RowCounts& written) {
    if (auto read_back = file.read_back(text); !read_back) {
        return unexpected("Failed to read backup file for verification: " + read_back.error());
    }
    auto document = scan_backup(text.view());
    text.release();
    if (!document) {
        return unexpected("Backup file is corrupted or invalid: " + document.error().text());
    }
    const RowCounts found = counts_of(*document);
    if (found != written) {
        return unexpected(std::string(
            "Backup verification failed. File counts do not match database. Backup may be "
            "corrupted."));
    }
    return with_counts("Backup verified! Safe to restore. Includes ", found);
}

Expected<std::string, std::string> export_steps(Connection& connection, const std::string& path) {
    // The text is written straight from the rows into one buffer, which later takes the file's
    // read-back too: the document is never held twice.
    text::TextBuffer text;
    auto rows = write_backup_text(connection, text);
    if (!rows) return unexpected(std::move(rows).error().message);
    const RowCounts written{rows->students, rows->subjects, rows->cards, rows->attempts};

    auto target = files::find_write_target(path);
    if (!target) return unexpected(std::move(target).error());
    if (const auto database = main_database_file(connection); database && target->is(*database)) {
        return unexpected(std::string(kOwnDatabase));
    }

    // The old file at `path` stays untouched until the new one is complete and verified, except
    // where its folder takes no new file: there it is written in place, as a plain write would.
    auto file = files::FileReplacement::begin(std::move(*target));
    if (!file) return unexpected(std::move(file).error());
    if (auto done = file->write_and_sync(text.view()); !done) return unexpected(std::move(done).error());

    // The answer is made before the file is moved into place, so that nothing is left to fail
    // after it.
    auto answer = verified(*file, text, written);
    if (!answer) return answer;
    auto placed = file->commit();
    if (!placed) return unexpected(std::move(placed).error());
    // The folder let the checked file in but not over the old one (another user's file under
    // the sticky bit): its content was copied into the old file, which is checked in its turn.
    if (*placed == files::Placement::copied_in_place) return verified(*file, text, written);
    return answer;
}

// Replaces the four tables with the rows of `text`, a document that scan_backup has accepted
// and that lists them in table order: each row is decoded again and inserted at once, so that
// only one row is held beside the text. The error is the failing statement's message.
Expected<void, std::string> insert_as_decoded(Connection& connection, std::string_view text,
                                              const LockRefusalWatch& watch) {
    if (auto emptied = empty_backup_tables(connection, &watch); !emptied) {
        return unexpected(std::move(emptied).error().message);
    }
    BackupRowInserter inserter(connection, &watch);
    std::optional<Error> failure;
    auto insert = [&](const auto& row) {
        auto done = inserter.insert(row);
        if (!done) failure = std::move(done).error();
        return done.has_value();
    };
    BackupRowHandlers handlers;
    handlers.student = insert;
    handlers.subject = insert;
    handlers.card = insert;
    handlers.attempt = insert;
    auto scanned = scan_backup(text, handlers);
    if (failure) return unexpected(std::move(failure->message));
    if (!scanned) return unexpected(scanned.error().text());
    return {};
}

// The same for a document whose lists come in another order: the rows are decoded first, then
// inserted table by table.
Expected<void, std::string> insert_whole_document(Connection& connection, std::string_view text,
                                                  const LockRefusalWatch& watch) {
    auto document = parse_backup(text);
    if (!document) return unexpected(document.error().text());
    if (auto replaced = replace_backup_tables(connection, *document, &watch); !replaced) {
        return unexpected(std::move(replaced).error().message);
    }
    return {};
}

Expected<std::string, std::string> import_steps(Connection& connection, const std::string& path) {
    text::TextBuffer text;
    if (auto read = files::read_utf8_file(path, text); !read) {
        return unexpected("Cannot read file: " + read.error());
    }
    // The whole document is checked before anything is changed.
    auto checked = scan_backup(text.view());
    if (!checked) return unexpected("Invalid backup file format: " + checked.error().text());
    const RowCounts added = counts_of(*checked);

    // Another process that holds the file (a reader's open transaction is enough) keeps the
    // import from writing to it: the import then fails once, at the first lock refused after the
    // busy timeout, instead of waiting that long again at every spill of the page cache.
    LockRefusalWatch watch(connection);
    auto transaction = Transaction::begin(connection);
    if (!transaction) return unexpected(std::move(transaction).error().message);
    try {
        auto replaced = checked->lists_in_table_order
                            ? insert_as_decoded(connection, text.view(), watch)
                            : insert_whole_document(connection, text.view(), watch);
        text.release();
        if (!replaced) return rolled_back(*transaction, replaced.error());
        // Written before COMMIT, under the transaction: should the file's exclusive lock be
        // refused, the import is rolled back like any other failing step, the data untouched.
        if (auto written = watch.write_changed_pages(); !written) {
            return rolled_back(*transaction, written.error().message);
        }

        // Made before COMMIT, so that nothing is left to fail once the data is replaced.
        std::string added_text = with_counts("Import successful! Added ", added);
        if (auto committed = transaction->commit(); !committed) {
            return unexpected(std::move(committed).error().message);
        }
        return added_text;
    } catch (const std::bad_alloc&) {
        text.release();
        return rolled_back(*transaction, kOutOfMemory);
    }
}

}  // namespace

// Running out of memory fails the one operation, not the program: by the time the failure
// reaches here, everything the operation held is freed (and an unfinished export file removed),
// and the import's transaction, if one is open, is rolled back; the data is untouched.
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
