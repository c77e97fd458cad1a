/*
 * Reads the four backup tables into an AppBackup, and empties and refills them from one. Reading
 * runs one SELECT per table through read_all; the read_row overload for each row type picks the
 * columns by the position they hold in its SELECT. Refilling deletes the rows that refer to others
 * first, then inserts parents first (students, subjects, cards, attempts) through a
 * BackupRowInserter. The inserter prepares each table's INSERT on first use, keeps it for later
 * rows, binds a row's fields by position and resets it after each row. Any failure stops the work
 * at once; whatever already ran stays done.
 */
#include "db/backup_tables.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "db/backup_sql.h"
#include "db/execute.h"
#include "db/row_access.h"

namespace lq::db {
namespace {

// Attempts hold student and card ids, and cards hold subject and student ids, so the referring
// rows are deleted before the rows they name.
constexpr std::string_view kEmptyTables[] = {
    "DELETE FROM attempts;",
    "DELETE FROM cards;",
    "DELETE FROM subjects;",
    "DELETE FROM students;",
};

// Column indices follow kSelectStudents; the && chain stops at the first column that fails to read
// and leaves that read's error in `error`.
bool read_row(const Statement& s, ExportStudent& row, Error& error) {
    return take(s.column_text(0), row.id, error) && take(s.column_text(1), row.display_name, error) &&
           take(s.column_text(2), row.grade_range, error);
}

bool read_row(const Statement& s, ExportSubject& row, Error& error) {
    return take(s.column_text(0), row.id, error) && take(s.column_text(1), row.name, error) &&
           take(s.column_int64(2), row.is_published, error);
}

// Columns 9 and 10 may be NULL, which gives an empty optional; every other column must hold a
// value of its storage class.
bool read_row(const Statement& s, ExportCard& row, Error& error) {
    return take(s.column_text(0), row.id, error) && take(s.column_text(1), row.type, error) &&
           take(s.column_text(2), row.question, error) &&
           take(s.column_text(3), row.choices, error) &&
           take(s.column_text(4), row.accepted_answers, error) &&
           take(s.column_text(5), row.source, error) && take(s.column_text(6), row.status, error) &&
           take(s.column_text(7), row.grade_range, error) &&
           take(s.column_int64(8), row.difficulty, error) &&
           take(s.column_optional_text(9), row.subject_id, error) &&
           take(s.column_optional_text(10), row.student_id, error);
}

bool read_row(const Statement& s, ExportAttempt& row, Error& error) {
    return take(s.column_int64(0), row.id, error) && take(s.column_text(1), row.student_id, error) &&
           take(s.column_text(2), row.card_id, error) &&
           take(s.column_text(3), row.submitted_answer, error) &&
           take(s.column_int64(4), row.is_correct, error) &&
           take(s.column_int64(5), row.attempt_number, error) &&
           take(s.column_text(6), row.attempted_at, error);
}

// Reads every row of one SELECT; no partial list is returned.
template <class Row>
Result<std::vector<Row>> read_all(Connection& connection, std::string_view sql) {
    // A failed prepare returns its error before any row is read.
    auto statement = connection.prepare(sql);
    if (!statement) return unexpected(std::move(statement).error());
    std::vector<Row> rows;
    Error error;
    for (;;) {
        bool more = false;
        // step yields true while a row is ready and false once the scan has ended.
        if (!take(statement->step(), more, error)) return unexpected(std::move(error));
        if (!more) return rows;
        // A fresh Row each time, so no field of an earlier row carries over.
        Row row;
        if (!read_row(*statement, row, error)) return unexpected(std::move(error));
        rows.push_back(std::move(row));
    }
}

// A row's texts are bound without a copy: each row stays unchanged until its statement is reset.
Result<void> bind_kept(Statement& s, int i, const std::string& v) { return s.bind_text_unowned(i, v); }
// Integer fields are bound by value, so no lifetime rule applies to them.
Result<void> bind_kept(Statement& s, int i, std::int64_t v) { return s.bind_int64(i, v); }
Result<void> bind_kept(Statement& s, int i, const std::optional<std::string>& v) {
    // An absent id is stored as SQL NULL; the empty text would be bound as text.
    return v ? s.bind_text_unowned(i, *v) : s.bind_null(i);
}

// Binds `values` as ?1, ?2, ... in order, stopping at the first failure.
template <class... Values>
Result<void> bind_all(Statement& statement, const Values&... values) {
    // `bound` starts as success. The fold calls bind_kept only while `bound` holds success, and
    // ++index numbers the calls from 1, so three values go to ?1, ?2 and ?3. After the first
    // failure the remaining values are skipped and that error is returned.
    int index = 0;
    Result<void> bound;
    ((bound ? (bound = bind_kept(statement, ++index, values), 0) : 0), ...);
    return bound;
}

// The argument order must follow the column order of kInsertStudent; the same holds for each
// bind_row below.
Result<void> bind_row(Statement& s, const ExportStudent& r) {
    return bind_all(s, r.id, r.display_name, r.grade_range);
}

Result<void> bind_row(Statement& s, const ExportSubject& r) {
    return bind_all(s, r.id, r.name, r.is_published);
}

Result<void> bind_row(Statement& s, const ExportCard& r) {
    return bind_all(s, r.id, r.type, r.question, r.choices, r.accepted_answers, r.source, r.status,
                    r.grade_range, r.difficulty, r.subject_id, r.student_id);
}

Result<void> bind_row(Statement& s, const ExportAttempt& r) {
    return bind_all(s, r.id, r.student_id, r.card_id, r.submitted_answer, r.is_correct,
                    r.attempt_number, r.attempted_at);
}

// Steps a bound INSERT to its end and makes it ready for the next row.
Result<void> run_and_reset(Statement& statement) {
    // An INSERT returns no row, so the first step that reports no more is its end.
    for (;;) {
        auto more = statement.step();
        if (!more) return unexpected(std::move(more).error());
        if (!*more) break;
    }
    return statement.reset();
}

// Prepares the table's INSERT only for its first row and stores it in the inserter's slot for that
// table; a failed prepare stores nothing, so the next call tries again.
template <class Row>
Result<void> insert_one(Connection& connection, std::optional<Statement>& statement,
                        std::string_view sql, const Row& row) {
    if (!statement) {
        auto prepared = connection.prepare(sql);
        if (!prepared) return unexpected(std::move(prepared).error());
        statement.emplace(std::move(prepared).value());
    }
    if (auto bound = bind_row(*statement, row); !bound) return bound;
    return run_and_reset(*statement);
}

// Stops at the first row that fails; the rows before it remain inserted.
template <class Row>
Result<void> insert_all(BackupRowInserter& inserter, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        if (auto done = inserter.insert(row); !done) return done;
    }
    return {};
}

}  // namespace

// Tables are read in the order students, subjects, cards, attempts; || stops at the first failed
// read and `take` moves each list into its field.
Result<AppBackup> read_backup_tables(Connection& connection) {
    AppBackup backup;
    Error error;
    if (!take(read_all<ExportStudent>(connection, kSelectStudents), backup.students, error) ||
        !take(read_all<ExportSubject>(connection, kSelectSubjects), backup.subjects, error) ||
        !take(read_all<ExportCard>(connection, kSelectCards), backup.cards, error) ||
        !take(read_all<ExportAttempt>(connection, kSelectAttempts), backup.attempts, error)) {
        return unexpected(std::move(error));
    }
    return backup;
}

// Each insert overload uses its own statement slot, so rows of different tables can be mixed
// without preparing again.
Result<void> BackupRowInserter::insert(const ExportStudent& row) {
    return insert_one(connection_, students_, kInsertStudent, row);
}

Result<void> BackupRowInserter::insert(const ExportSubject& row) {
    return insert_one(connection_, subjects_, kInsertSubject, row);
}

Result<void> BackupRowInserter::insert(const ExportCard& row) {
    return insert_one(connection_, cards_, kInsertCard, row);
}

Result<void> BackupRowInserter::insert(const ExportAttempt& row) {
    return insert_one(connection_, attempts_, kInsertAttempt, row);
}

// Stops at the first DELETE that fails; tables already emptied stay empty.
Result<void> empty_backup_tables(Connection& connection) {
    for (std::string_view sql : kEmptyTables) {
        auto emptied = execute(connection, sql);
        if (!emptied) return emptied;
    }
    return {};
}

// Nothing here rolls back: after a failure the tables keep whatever was deleted and inserted up to
// that point.
Result<void> replace_backup_tables(Connection& connection, const AppBackup& backup) {
    if (auto emptied = empty_backup_tables(connection); !emptied) return emptied;
    BackupRowInserter inserter(connection);
    Result<void> done = insert_all(inserter, backup.students);
    // Each list is inserted only while all earlier ones succeeded, so parents are in place before
    // the rows that name them.
    if (done) done = insert_all(inserter, backup.subjects);
    if (done) done = insert_all(inserter, backup.cards);
    if (done) done = insert_all(inserter, backup.attempts);
    return done;
}

}  // namespace lq::db
