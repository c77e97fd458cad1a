/*
 * Opens connections on fresh files in a temporary folder and checks that foreign keys and a busy
 * timeout are already set when the open returns. It also checks that failures from opening,
 * batches, binding and stepping come back with the engine's extended code and message text.
 * `Connection` tracks transactions through `in_transaction`, and that state follows a move. Values
 * are bound as parameters, and the typed column accessors accept only their own storage class,
 * reporting any other with a message that names the type, index and column.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "db/connection.h"
#include "support/temp_folder.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

using lq::testing::open_or_fail;
using lq::testing::TempFolder;

std::int64_t pragma_value(Connection& connection, const char* sql) {
    auto statement = connection.prepare(sql);
    EXPECT_TRUE(statement);
    auto row = statement->step();
    EXPECT_TRUE(row && *row);
    return statement->column_int64(0).value();
}

TEST(ConnectionOpen, ForeignKeysAndBusyTimeoutAreOnBeforeAnyStatement) {
    TempFolder dir;
    Connection connection = open_or_fail(dir.file("fresh.db"));
    EXPECT_EQ(pragma_value(connection, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(pragma_value(connection, "PRAGMA busy_timeout"), 5000);
    EXPECT_FALSE(connection.in_transaction());
}

// The second insert reuses the id "s1" added by `add_student`, so it fails on the primary key. The
// card names student "nobody", who does not exist. That insert is only rejected because foreign
// keys are switched on at open.
TEST(ConnectionOpen, EngineErrorsCarryExtendedCodesAndMessages) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    auto duplicate = execute(db.connection(),
                             "INSERT INTO students (id, display_name, grade_range) "
                             "VALUES ('s1', 'Again', 'Unassigned')");
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().code, SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(duplicate.error().message, "UNIQUE constraint failed: students.id");

    auto orphan = execute(db.connection(),
                          "INSERT INTO cards (id, type, question, student_id) "
                          "VALUES ('c1', 'text', 'Q', 'nobody')");
    ASSERT_FALSE(orphan);
    EXPECT_EQ(orphan.error().code, 787);
    EXPECT_EQ(orphan.error().message, "FOREIGN KEY constraint failed");
}

// Opening does not create a missing parent folder. The embedded NUL check expects an error and no
// file named "a". That holds only if the path is not cut short at the NUL.
TEST(ConnectionOpen, FailureReturnsTheEngineError) {
    TempFolder dir;
    auto missing_folder = Connection::open(dir.file("no-such-folder/larkhollow.db"));
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error().code, SQLITE_CANTOPEN);
    EXPECT_EQ(missing_folder.error().message, "unable to open database file");

    auto embedded_nul = Connection::open(dir.file("a") + std::string(1, '\0') + "b");
    ASSERT_FALSE(embedded_nul);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
}

// The writer lives in its own scope, so its connection is closed before the reader opens. The
// "file:" prefix with "?mode=ro" works only because open accepts URI file names, and that is why
// the write then fails as read-only.
TEST(ConnectionOpen, AcceptsUriFileNames) {
    TempFolder dir;
    std::string path = dir.file("uri.db");
    {
        Connection writer = open_or_fail(path);
        ASSERT_TRUE(writer.execute_batch("CREATE TABLE t (x INTEGER);"));
    }
    Connection reader = open_or_fail("file:" + path + "?mode=ro");
    auto write = reader.execute_batch("INSERT INTO t VALUES (1);");
    ASSERT_FALSE(write);
    EXPECT_EQ(write.error().code, SQLITE_READONLY);
    EXPECT_EQ(write.error().message, "attempt to write a readonly database");
}

// The final check shows that after the move the transaction state belongs to `moved` only, and the
// moved-from connection reports none.
TEST(ConnectionBatch, ReportsSyntaxErrorsAndTracksTransactions) {
    TempFolder dir;
    Connection connection = open_or_fail(dir.file("batch.db"));
    auto bad = connection.execute_batch("NOT SQL;");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, SQLITE_ERROR);
    EXPECT_EQ(bad.error().message, "near \"NOT\": syntax error");

    ASSERT_TRUE(connection.execute_batch("BEGIN;"));
    EXPECT_TRUE(connection.in_transaction());
    ASSERT_TRUE(connection.execute_batch("ROLLBACK;"));
    EXPECT_FALSE(connection.in_transaction());

    Connection moved = std::move(connection);
    ASSERT_TRUE(moved.execute_batch("BEGIN;"));
    EXPECT_TRUE(moved.in_transaction());
    EXPECT_FALSE(connection.in_transaction());  // NOLINT(bugprone-use-after-move)
}

// The hostile text is stored verbatim, and the later SELECT on `t` still works, so the table was
// not dropped. The second statement has only parameter 1, so binding index 2 fails with
// SQLITE_RANGE.
TEST(ConnectionPrepare, BindsValuesAsParametersNeverAsSql) {
    TempFolder dir;
    Connection connection = open_or_fail(dir.file("bind.db"));
    ASSERT_TRUE(connection.execute_batch("CREATE TABLE t (x TEXT);"));
    const std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(execute(connection, "INSERT INTO t (x) VALUES (?1)", hostile));
    auto statement = connection.prepare("SELECT x FROM t");
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->step().value());
    EXPECT_EQ(statement->column_text(0).value(), hostile);

    auto out_of_range = connection.prepare("SELECT ?1");
    ASSERT_TRUE(out_of_range);
    auto bound = out_of_range->bind_text(2, "x");
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error().code, SQLITE_RANGE);
}

// One row holding each storage class once, read through every typed accessor.
class ColumnReads : public ::testing::Test {
protected:
    // Aliases map the columns to indexes: n=0, i=1, r=2, t=3, b=4, zero=5, neg=6. The one step
    // leaves that row current for every test. If preparing or stepping fails, the ASSERT stops the
    // test.
    void SetUp() override {
        auto prepared = connection_.prepare(
            "SELECT NULL AS n, 42 AS i, 1.5 AS r, 'text' AS t, x'00ff' AS b, 0 AS zero, -3 AS neg");
        ASSERT_TRUE(prepared) << prepared.error().message;
        statement_.emplace(std::move(*prepared));
        ASSERT_TRUE(statement_->step().value());
    }
    Statement& row() { return *statement_; }

    TempFolder dir_;
    // `dir_` is declared first, so it exists before this initializer calls `dir_.file`. Because
    // `statement_` is declared last, it is destroyed before the connection.
    Connection connection_ = open_or_fail(dir_.file("columns.db"));
    std::optional<Statement> statement_;
};

// A type mismatch is reported with code 0, not an engine code. Only index 3 (TEXT) reads as text.
TEST_F(ColumnReads, TextNeedsText) {
    EXPECT_EQ(row().column_text(3).value(), "text");
    const struct {
        int index;
        const char* message;
    } failures[] = {
        {0, "Invalid column type Null at index: 0, name: n"},
        {1, "Invalid column type Integer at index: 1, name: i"},
        {2, "Invalid column type Real at index: 2, name: r"},
        {4, "Invalid column type Blob at index: 4, name: b"},
    };
    for (const auto& failure : failures) {
        auto value = row().column_text(failure.index);
        ASSERT_FALSE(value) << failure.message;
        EXPECT_EQ(value.error().code, 0);
        EXPECT_EQ(value.error().message, failure.message);
    }
}

// Only NULL becomes absent. Integer and blob columns are still errors rather than being converted.
TEST_F(ColumnReads, OptionalTextTakesNullAsAbsent) {
    EXPECT_EQ(row().column_optional_text(0).value(), std::nullopt);
    EXPECT_EQ(row().column_optional_text(3).value(), std::optional<std::string>("text"));
    EXPECT_EQ(row().column_optional_text(1).error().message,
              "Invalid column type Integer at index: 1, name: i");
    EXPECT_EQ(row().column_optional_text(4).error().message,
              "Invalid column type Blob at index: 4, name: b");
}

// Neither the real 1.5 nor the text is converted to an integer. NULL is an error here but absent
// in the optional form.
TEST_F(ColumnReads, IntegerNeedsInteger) {
    EXPECT_EQ(row().column_int64(1).value(), 42);
    EXPECT_EQ(row().column_int64(0).error().message,
              "Invalid column type Null at index: 0, name: n");
    EXPECT_EQ(row().column_int64(2).error().message,
              "Invalid column type Real at index: 2, name: r");
    EXPECT_EQ(row().column_int64(3).error().message,
              "Invalid column type Text at index: 3, name: t");
    EXPECT_EQ(row().column_optional_int64(0).value(), std::nullopt);
    EXPECT_EQ(row().column_optional_int64(1).value(), std::optional<std::int64_t>(42));
    EXPECT_EQ(row().column_optional_int64(3).error().message,
              "Invalid column type Text at index: 3, name: t");
}

// Index 5 (0) reads false, and index 6 (-3) reads true, because any non-zero integer counts. NULL
// and real are rejected.
TEST_F(ColumnReads, BooleanIsAnyIntegerOtherThanZero) {
    EXPECT_TRUE(row().column_bool(1).value());
    EXPECT_FALSE(row().column_bool(5).value());
    EXPECT_TRUE(row().column_bool(6).value());
    EXPECT_EQ(row().column_bool(0).error().message,
              "Invalid column type Null at index: 0, name: n");
    EXPECT_EQ(row().column_bool(2).error().message,
              "Invalid column type Real at index: 2, name: r");
}

}  // namespace
}  // namespace lq::db
