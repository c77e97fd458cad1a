/*
 * Reference operations for the benchmarks, written on the raw SQLite C API over the store's own
 * SQL texts. They cover a raw import of decoded rows, a sqlite3 command-line JSON dump, and direct
 * forms of the card list, report and save-attempt queries. Statements are held in unique_ptrs that
 * finalize them, and values are bound through overloads chosen by each value's type. Reads fold
 * every column into a checksum, so the result depends on every value read.
 */
#include "direct_sql.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "db/backup/backed_up_tables.h"
#include "db/queries/attempts_sql.h"
#include "db/queries/cards_sql.h"
#include "db/subquery_flattening.h"
#include "db/transaction_sql.h"

namespace lq::bench {
namespace {

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// On failure the partial statement is finalized (finalize accepts null) and the engine's message
// is returned.
Expected<StatementPtr, std::string> prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return unexpected(std::string(sqlite3_errmsg(db)));
    }
    return StatementPtr(statement);
}

// Prefers the message sqlite3_exec allocated, freeing it with sqlite3_free, and falls back to the
// connection's message when none was given.
Expected<void, std::string> exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return unexpected(std::move(text));
    }
    return {};
}

// With SQLITE_STATIC, SQLite does not copy the text, so the string must stay alive until the
// statement is stepped; insert_row's arguments do.
void bind(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bind(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
    if (text) {
        bind(statement, index, *text);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

void bind(sqlite3_stmt* statement, int index, std::int64_t value) {
    sqlite3_bind_int64(statement, index, value);
}

// Binds the values to parameters 1, 2, 3, ... in argument order, steps once and resets the
// statement so it can take the next row; any step result other than SQLITE_DONE is an error.
template <class... Values>
Expected<void, std::string> insert_row(sqlite3* db, sqlite3_stmt* statement, const Values&... values) {
    int index = 0;
    (bind(statement, ++index, values), ...);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) return unexpected(std::string(sqlite3_errmsg(db)));
    return {};
}

// Steps through every row, touching every column the way a typed read does.
Expected<std::int64_t, std::string> read_all(sqlite3* db, sqlite3_stmt* statement) {
    // Integer columns add their value. Other non-null columns add their byte length plus their
    // first byte, e.g. text "ab" adds 2 + 97 = 99; NULL columns add nothing.
    std::int64_t checksum = 0;
    int columns = sqlite3_column_count(statement);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_INTEGER) {
                checksum += sqlite3_column_int64(statement, i);
            } else if (const unsigned char* text = sqlite3_column_text(statement, i)) {
                checksum += sqlite3_column_bytes(statement, i) + text[0];
            }
        }
    }
    if (rc != SQLITE_DONE) return unexpected(std::string(sqlite3_errmsg(db)));
    return checksum;
}

}  // namespace

// Replaces the backed-up tables' contents with `backup` in one transaction. It runs the
// kEmptyingOrder statements in order, then inserts table by table, preparing one statement per
// table and reusing it for each row. The first failure stops all further work and rolls the
// transaction back.
Expected<void, std::string> raw_import(sqlite3* db, const db::AppBackup& backup) {
    if (auto begun = exec(db, db::sql::kBegin); !begun) return begun;
    auto fail = [&](std::string error) -> Expected<void, std::string> {
        (void)exec(db, db::sql::kRollback);
        return unexpected(std::move(error));
    };
    for (std::string_view sql : db::kEmptyingOrder) {
        if (auto deleted = exec(db, std::string(sql).c_str()); !deleted) return fail(deleted.error());
    }
    Expected<void, std::string> inserted;
    db::for_each_backed_up_table([&]<class Row>(db::TableInDocument<Row>) {
        // Once one table fails, the remaining tables are skipped.
        if (!inserted) return;
        auto statement = prepare(db, db::kStatementsOf<Row>.insert);
        if (!statement) {
            inserted = unexpected(std::string("prepare failed"));
            return;
        }
        for (const Row& row : db::table_of<Row>(backup)) {
            // members_of gives the row's fields as a tuple, which apply spreads into insert_row's
            // values.
            inserted = std::apply([&](const auto&... values) { return insert_row(db, statement->get(), values...); },
                                  records::members_of(row));
            if (!inserted) return;
        }
    });
    if (!inserted) return fail(inserted.error());
    return exec(db, db::sql::kCommit);
}

// Runs the sqlite3 program with -json in a child process, with stdout redirected to `out_path` and
// the export's SELECTs joined into one argument.
Expected<void, std::string> sqlite3_cli_dump(const std::string& db_path, const std::string& out_path) {
    // The export's four reads, each ended by a semicolon.
    std::string queries;
    db::for_each_backed_up_table([&]<class Row>(db::TableInDocument<Row>) {
        queries.append(db::kStatementsOf<Row>.select).append(";");
    });
    pid_t child = fork();
    if (child == -1) return unexpected(std::string("fork failed"));
    if (child == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The exit statuses 126 and 127 mark a failed redirect and a failed exec, and the parent
        // reports either as a failure.
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
        execlp("sqlite3", "sqlite3", "-json", db_path.c_str(), queries.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal counts as a failure, as does a non-zero exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return unexpected("sqlite3 -json failed (status " + std::to_string(status) + ")");
    }
    return {};
}

Expected<std::int64_t, std::string> direct_load_cards(sqlite3* db, const std::string& student_id) {
    // Planned as the store plans it, so that the figure compares the command layer's own cost.
    auto statement = [&] {
        const db::SubqueryFlatteningOff planned_apart(db);
        return prepare(db, db::sql::kCardList);
    }();
    if (!statement) return unexpected(statement.error());
    bind(statement->get(), 1, student_id);
    return read_all(db, statement->get());
}

Expected<std::int64_t, std::string> direct_dashboard(sqlite3* db, const std::string& student_id) {
    auto statement = prepare(db, db::sql::kReportAttempts);
    if (!statement) return unexpected(statement.error());
    bind(statement->get(), 1, student_id);
    sqlite3_bind_null(statement->get(), 2);
    return read_all(db, statement->get());
}

Expected<std::int64_t, std::string> direct_read_all(sqlite3* db, std::string_view sql) {
    auto statement = prepare(db, sql);
    if (!statement) return unexpected(statement.error());
    return read_all(db, statement->get());
}

Expected<std::int64_t, std::string> direct_save_attempt(sqlite3* db, const std::string& student_id,
                                                        const std::string& card_id) {
    // Starts at 1. An integer highest number replaces it by that number plus one, e.g. 20 gives
    // 21, while no row or NULL leaves it at 1.
    std::int64_t number = 1;
    {
        auto lookup = prepare(db, db::sql::kHighestAttemptNumber);
        if (!lookup) return unexpected(lookup.error());
        bind(lookup->get(), 1, student_id);
        bind(lookup->get(), 2, card_id);
        if (sqlite3_step(lookup->get()) == SQLITE_ROW &&
            sqlite3_column_type(lookup->get(), 0) == SQLITE_INTEGER) {
            number = sqlite3_column_int64(lookup->get(), 0) + 1;
        }
    }
    // Uses local time, unlike the UTC timestamps the dataset is built with.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char at[32];
    std::strftime(at, sizeof at, "%Y-%m-%d %H:%M:%S", &local);
    auto insert = prepare(db, db::sql::kInsertAttempt);
    if (!insert) return unexpected(insert.error());
    // Bound to parameters 1 to 6 in the order given.
    if (auto ok = insert_row(db, insert->get(), student_id, card_id, std::string("Not tracked yet"),
                             std::int64_t{1}, number, std::string(at));
        !ok) {
        return unexpected(ok.error());
    }
    return number;
}

}  // namespace lq::bench
