// Backup export (written beside the old file, read back and checked before it replaces it) and
// import (the whole document read first, then every table replaced in one transaction).
#include "db/queries/backup.h"

#include <cstddef>
#include <new>
#include <optional>
#include <span>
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

// The answers to an export whose target is one of the program's own files (by whatever name),
// which the export would destroy: the database file itself, and the files kept beside it.
constexpr const char* kOwnDatabase =
    "this file is the program's own database; choose another file for the backup";
constexpr const char* kOwnData =
    "this file belongs to the program's own data; choose another file for the backup";

constexpr const char* kReadBackFailed = "Failed to read backup file for verification: ";

// Checks that the text read back from the file holds as many rows of each table as were
// written; the success text, or the failure's.
Expected<std::string, std::string> verdict_on(std::string_view read_back, const RowCounts& written) {
    auto document = scan_backup(read_back);
    if (!document) {
        return unexpected("Backup file is corrupted or invalid: " + document.error().text());
    }
    const RowCounts& found = *document;
    if (found != written) {
        return unexpected(std::string(
            "Backup verification failed. File counts do not match database. Backup may be "
            "corrupted."));
    }
    return with_counts("Backup verified! Safe to restore. Includes ", found);
}

// The refusal of a target that is one of the program's own files, if it is one.
std::optional<std::string> refusal_of_own_file(const Connection& connection, const files::WriteTarget& target,
                                               std::span<const std::string_view> also_own) {
    const DatabaseFile* database = connection.file();
    if (database == nullptr) return std::nullopt;
    switch (own_file_reached(*database, target, also_own)) {
        case OwnFile::the_database:
            return std::string(kOwnDatabase);
        case OwnFile::its_data:
            return std::string(kOwnData);
        case OwnFile::none:
            break;
    }
    return std::nullopt;
}

Expected<std::string, std::string> export_steps(Connection& connection, const std::string& path,
                                                std::span<const std::string_view> also_own) {
    // The text is written straight from the rows into one buffer, which later takes the file's
    // read-back too: the document is never held twice.
    text::TextBuffer text;
    auto rows = write_backup_text(connection, text);
    if (!rows) return unexpected(std::move(rows).error().message);
    const RowCounts& written = *rows;

    auto target = files::find_write_target(path);
    if (!target) return unexpected(std::move(target).error());
    if (auto refusal = refusal_of_own_file(connection, *target, also_own)) return unexpected(std::move(*refusal));

    // The old file at `path` stays untouched until the new one is complete and verified, except
    // where its folder takes no new file: there it is written in place, as a plain write would.
    auto file = files::begin_replacement(std::move(*target));
    if (!file) return unexpected(std::move(file).error());
    // The answer is made when the file is checked, before it is moved into place, so that
    // nothing is left to fail after it.
    std::string answer;
    const files::ContentCheck check = [&](std::string_view read_back) -> Expected<void, std::string> {
        auto verdict = verdict_on(read_back, written);
        if (!verdict) return unexpected(std::move(verdict).error());
        answer = std::move(*verdict);
        return {};
    };
    if (auto placed = files::place(*file, text, check); !placed) {
        files::ReplacementFailure& failure = placed.error();
        if (failure.step == files::ReplacementFailure::Step::read_back) {
            return unexpected(kReadBackFailed + failure.text);
        }
        return unexpected(std::move(failure.text));
    }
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
    auto scanned = scan_backup(text, one_handler_for_every_table(insert));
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

constexpr const char* kCannotRead = "Cannot read file: ";
constexpr const char* kInvalidFormat = "Invalid backup file format: ";

// Reads the file at `path` into `text` and checks the whole document, before anything is
// changed. A failure, running out of memory included, is answered in the words of the step
// that failed (the reading answers a file too large for the memory left with the OS text of
// ENOMEM itself).
Expected<BackupScan, std::string> read_document(const std::string& path, text::TextBuffer& text) {
    if (auto read = files::read_utf8_file(path, text); !read) return unexpected(kCannotRead + read.error());
    try {
        auto checked = scan_backup(text.view());
        if (!checked) return unexpected(kInvalidFormat + checked.error().text());
        return std::move(*checked);
    } catch (const std::bad_alloc&) {
        text.release();
        return unexpected(kInvalidFormat + std::string(kOutOfMemory));
    }
}

Expected<std::string, std::string> import_steps(Connection& connection, const std::string& path) {
    text::TextBuffer text;
    auto checked = read_document(path, text);
    if (!checked) return unexpected(std::move(checked).error());
    const RowCounts& added = *checked;

    // Another process that holds the file (a reader's open transaction is enough) keeps the
    // import from writing to it: the import then fails once, at the first lock refused after the
    // busy timeout, instead of waiting that long again at every spill of the page cache.
    std::optional<LockRefusalWatch> watch;
    std::optional<Transaction> transaction;
    try {
        watch.emplace(connection);
        auto begun = Transaction::begin(connection);
        if (!begun) return unexpected(std::move(begun).error().message);
        transaction.emplace(std::move(*begun));

        auto replaced = checked->lists_in_table_order
                            ? insert_as_decoded(connection, text.view(), *watch)
                            : insert_whole_document(connection, text.view(), *watch);
        text.release();
        if (!replaced) return rolled_back(*transaction, replaced.error());
        // Written before COMMIT, under the transaction: should the file's exclusive lock be
        // refused, the import is rolled back like any other failing step, the data untouched.
        if (auto written = watch->write_changed_pages(); !written) {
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
        // Before "BEGIN;" ran, nothing was begun: the answer is the engine's own words for it.
        if (!transaction) return unexpected(std::string(kOutOfMemory));
        return rolled_back(*transaction, kOutOfMemory);
    }
}

}  // namespace

// Running out of memory fails the one operation, not the program: by the time the failure
// reaches here, everything the operation held is freed (and an unfinished export file removed),
// and the import's transaction, if one was opened, is rolled back; the data is untouched.
Expected<std::string, std::string> export_backup(Connection& connection, const std::string& path,
                                                 std::span<const std::string_view> also_own) {
    try {
        return export_steps(connection, path, also_own);
    } catch (const std::bad_alloc&) {
        return unexpected(std::string(kOutOfMemory));
    }
}

Expected<std::string, std::string> import_backup(Connection& connection, const std::string& path) {
    try {
        return import_steps(connection, path);
    } catch (const std::bad_alloc&) {
        // Only the making of an answer text is left outside the steps' own handling.
        return unexpected(std::string(kOutOfMemory));
    }
}

}  // namespace lq::db
