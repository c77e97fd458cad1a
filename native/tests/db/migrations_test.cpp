/*
 * Tests how run_migrations builds and upgrades the SQLite schema. It checks the exact CREATE TABLE
 * texts kept in sqlite_master and what happens for each stored user_version: zero, negative or 1
 * end at 2, while 2 and above are left as found. It also checks that a second run changes nothing
 * and that existing rows survive. Failure cases cover a non-database file, a refused statement
 * (the next run then resumes) and a read-only file. The helpers below read user_version, the set
 * of user tables and the student count back through the same Connection the migration used.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/migrations/migrations.h"
#include "support/temp_folder.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

using lq::testing::open_or_fail;
using lq::testing::TempFolder;

// Failures are recorded with EXPECT rather than ASSERT because gtest's ASSERT macros can only
// return from functions returning void.
std::int64_t user_version(Connection& connection) {
    auto statement = connection.prepare("PRAGMA user_version");
    EXPECT_TRUE(statement);
    EXPECT_TRUE(statement->step().value());
    return statement->column_int64(0).value();
}

// The sqlite_ prefix filter drops internal tables such as sqlite_sequence, which AUTOINCREMENT on
// attempts creates. A set makes the comparison independent of order.
std::set<std::string> table_names(Connection& connection) {
    std::set<std::string> names;
    auto statement = connection.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    EXPECT_TRUE(statement);
    while (statement->step().value()) names.insert(statement->column_text(0).value());
    return names;
}

// Returns -1 when the statement cannot be prepared, for example when there is no students table,
// matching the -1 convention of LifecycleCase::students_after.
std::int64_t student_rows(Connection& connection) {
    auto statement = connection.prepare("SELECT COUNT(*) FROM students");
    if (!statement || !statement->step().value()) return -1;
    return statement->column_int64(0).value();
}

// The five tables a complete migration leaves behind.
const std::set<std::string> kAllTables = {"attempts", "cards", "settings", "students", "subjects"};

// The one statement each of the tables was created with, as the schema table keeps it.
std::string joined(const std::vector<std::string>& lines) {
    // Inner lines get a newline and twelve spaces, and the closing line a newline and eight
    // spaces. So {"CREATE TABLE x (", "a,", ")"} becomes "CREATE TABLE x (\n            a,\n
    // )". It assumes at least an opening and a closing line.
    std::string text = lines.front();
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        text += "\n            " + lines[i];
    }
    return text + "\n        " + lines.back();
}

// The comparison is exact, so any change to the whitespace or column order of the migration SQL
// fails here, not only a change of meaning.
TEST(Migrations, CreatesTheExactSchemaTexts) {
    lq::testing::MigratedDatabase db;
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"students",
         {"CREATE TABLE students (", "id TEXT PRIMARY KEY,", "display_name TEXT NOT NULL,",
          "grade_range TEXT NOT NULL", ")"}},
        {"subjects",
         {"CREATE TABLE subjects (", "id TEXT PRIMARY KEY,", "name TEXT NOT NULL,",
          "is_published INTEGER DEFAULT 0", ")"}},
        {"cards",
         {"CREATE TABLE cards (", "id TEXT PRIMARY KEY,", "type TEXT NOT NULL,",
          "question TEXT NOT NULL,", "choices TEXT DEFAULT '[]',",
          "accepted_answers TEXT DEFAULT '[]',", "source TEXT DEFAULT 'parent',",
          "status TEXT DEFAULT 'active',", "grade_range TEXT DEFAULT 'Unassigned',",
          "difficulty INTEGER DEFAULT 1,", "subject_id TEXT,", "student_id TEXT,",
          "FOREIGN KEY (subject_id) REFERENCES subjects (id) ON DELETE SET NULL,",
          "FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE", ")"}},
        {"attempts",
         {"CREATE TABLE attempts (", "id INTEGER PRIMARY KEY AUTOINCREMENT,",
          "student_id TEXT NOT NULL,", "card_id TEXT NOT NULL,", "submitted_answer TEXT,",
          "is_correct INTEGER NOT NULL,", "attempt_number INTEGER DEFAULT 1,",
          "attempted_at DATETIME DEFAULT CURRENT_TIMESTAMP,",
          "FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE,",
          "FOREIGN KEY (card_id) REFERENCES cards (id) ON DELETE CASCADE", ")"}},
        {"settings",
         {"CREATE TABLE settings (", "id INTEGER PRIMARY KEY DEFAULT 1,", "pin TEXT,",
          "security_question_1 TEXT,", "security_answer_1 TEXT,", "security_question_2 TEXT,",
          "security_answer_2 TEXT,", "CHECK (id = 1)", ")"}},
    };
    // The table name is streamed into the failure message so a mismatch names its table.
    for (const auto& [table, lines] : expected) {
        EXPECT_EQ(db.text("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1",
                          table),
                  joined(lines))
            << table;
    }
}

struct LifecycleCase {
    const char* name;
    std::function<void(Connection&)> prepare;  // runs on the file before the migration
    // The user_version expected both after the first run and after the repeated run.
    std::int64_t version_after;
    // Every user table expected afterwards, and no more.
    std::set<std::string> tables_after;
    std::int64_t students_after;  // -1: no students table
};

// Builds the full schema through run_migrations, adds one student and the settings row, then
// rewrites user_version to make the file look like an older one that already has the tables. An
// ASSERT failure here returns only from this helper, not from the calling test.
void create_all_at(Connection& connection, int version) {
    ASSERT_TRUE(run_migrations(connection));
    // The pin 'kept' is read back by PreservesExistingRows to show the upgrade leaves the row
    // alone.
    ASSERT_TRUE(connection.execute_batch(
        "INSERT INTO students (id, display_name, grade_range) VALUES ('s1', 'Ann', 'Unassigned');"
        "INSERT INTO settings (id, pin) VALUES (1, 'kept');"));
    ASSERT_TRUE(connection.execute_batch(
        ("PRAGMA user_version=" + std::to_string(version) + ";").c_str()));
}

// Versions of 1 or less, including 0 and negative, end at 2. Version 2 counts as done even with no
// tables, and higher versions are not touched at all. Rows already present are kept, which is why
// students_after is 1 where create_all_at ran.
TEST(Migrations, LifecycleByStoredVersion) {
    const LifecycleCase cases[] = {
        {"new file", [](Connection&) {}, 2, kAllTables, 0},
        {"version 1 with every table", [](Connection& c) { create_all_at(c, 1); }, 2, kAllTables,
         1},
        {"version 1 without cards",
         [](Connection& c) {
             // This version-1 file has no cards table. After migration the expected tables gain
             // settings but still lack cards, so going from 1 to 2 only adds settings.
             ASSERT_TRUE(c.execute_batch(
                 "CREATE TABLE students (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, "
                 "grade_range TEXT NOT NULL);"
                 "CREATE TABLE subjects (id TEXT PRIMARY KEY, name TEXT NOT NULL);"
                 "CREATE TABLE attempts (id INTEGER PRIMARY KEY);"
                 "PRAGMA user_version=1;"));
         },
         2, {"attempts", "settings", "students", "subjects"}, 0},
        {"version 1 without settings",
         [](Connection& c) {
             // With settings dropped from a version-1 file, the migration recreates it and keeps
             // the student row.
             create_all_at(c, 1);
             ASSERT_TRUE(c.execute_batch("DROP TABLE settings;"));
         },
         2, kAllTables, 1},
        {"version 0 with the tables already there",
         [](Connection& c) { create_all_at(c, 0); }, 2, kAllTables, 1},
        {"negative version", [](Connection& c) { ASSERT_TRUE(c.execute_batch("PRAGMA user_version=-4;")); },
         2, kAllTables, 0},
        {"version 2 lacking tables is not examined",
         [](Connection& c) { ASSERT_TRUE(c.execute_batch("PRAGMA user_version=2;")); }, 2, {}, -1},
        {"version 3 untouched",
         [](Connection& c) { ASSERT_TRUE(c.execute_batch("PRAGMA user_version=3;")); }, 3, {}, -1},
        {"version 7 untouched",
         [](Connection& c) {
             // A hand-made table and row at version 7 are left exactly as they were.
             ASSERT_TRUE(c.execute_batch(
                 "CREATE TABLE students (id TEXT, display_name TEXT, grade_range TEXT);"
                 "INSERT INTO students VALUES ('x', 'X', 'Y');"
                 "PRAGMA user_version=7;"));
         },
         7, {"students"}, 1},
    };
    // Each case gets its own temporary folder and file, so no case sees another's leftovers.
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        TempFolder dir;
        std::string path = dir.file("larkhollow.db");
        {
            // The setup connection lives in an inner scope so it is closed before the migrating
            // connection opens, and the migration sees only what reached the file.
            Connection setup = open_or_fail(path);
            test_case.prepare(setup);
        }
        Connection connection = open_or_fail(path);
        // The error message is streamed so that a failing case shows why.
        auto migrated = run_migrations(connection);
        ASSERT_TRUE(migrated) << migrated.error().message;
        EXPECT_EQ(user_version(connection), test_case.version_after);
        EXPECT_EQ(table_names(connection), test_case.tables_after);
        if (test_case.students_after >= 0) {
            EXPECT_EQ(student_rows(connection), test_case.students_after);
        }
        // Running again on the result changes nothing.
        ASSERT_TRUE(run_migrations(connection));
        // The expected values are the same as after the first run.
        EXPECT_EQ(user_version(connection), test_case.version_after);
        EXPECT_EQ(table_names(connection), test_case.tables_after);
    }
}

// Upgrading a version-1 file keeps the settings row with its plain pin text unchanged.
TEST(Migrations, PreservesExistingRows) {
    TempFolder dir;
    std::string path = dir.file("larkhollow.db");
    {
        Connection setup = open_or_fail(path);
        create_all_at(setup, 1);
    }
    Connection connection = open_or_fail(path);
    ASSERT_TRUE(run_migrations(connection));
    auto statement = connection.prepare("SELECT pin FROM settings WHERE id = 1");
    ASSERT_TRUE(statement && statement->step().value());
    EXPECT_EQ(statement->column_text(0).value(), "kept");
}

TEST(Migrations, AFileThatIsNotADatabaseFailsAndGetsNothing) {
    TempFolder dir;
    std::string path = dir.file("larkhollow.db");
    // 4096 bytes of 'x', chosen so the header cannot be read as an SQLite database.
    const std::string junk(4096, 'x');
    std::ofstream(path, std::ios::binary) << junk;

    Connection connection = open_or_fail(path);  // the engine reads the file only on first use
    auto migrated = run_migrations(connection);
    // The failure must surface from the migration, because opening the file did not touch it.
    ASSERT_FALSE(migrated);
    EXPECT_EQ(migrated.error().code, SQLITE_NOTADB);
    EXPECT_EQ(migrated.error().message, "file is not a database");

    // The file is read back whole to show the failed run wrote nothing into it.
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, junk);
}

// Refuses the creation of one table, standing in for a disk that fills up mid-migration.
int refuse_cards_table(void*, int action, const char* table, const char*, const char*,
                       const char*) {
    // For SQLITE_CREATE_TABLE the authorizer receives the new table's name as its third argument.
    // Returning SQLITE_DENY makes preparing that statement fail with SQLITE_AUTH, reported as "not
    // authorized".
    return action == SQLITE_CREATE_TABLE && std::string(table) == "cards" ? SQLITE_DENY
                                                                          : SQLITE_OK;
}

TEST(Migrations, StopsAtTheFirstFailingStatementAndResumesOnTheNextRun) {
    TempFolder dir;
    std::string path = dir.file("larkhollow.db");
    {
        Connection connection = open_or_fail(path);
        // The authorizer is installed on this connection only, so the connection opened at the end
        // of the test runs without it.
        sqlite3_set_authorizer(connection.handle(), refuse_cards_table, nullptr);
        auto migrated = run_migrations(connection);
        ASSERT_FALSE(migrated);
        EXPECT_EQ(migrated.error().code, SQLITE_AUTH);
        EXPECT_EQ(migrated.error().message, "not authorized");
        // The two tables created before the refused one remain and user_version stays 0. The next
        // run therefore starts again from the beginning over the tables already there.
        EXPECT_EQ(table_names(connection), (std::set<std::string>{"students", "subjects"}));
        EXPECT_EQ(user_version(connection), 0);
    }
    Connection connection = open_or_fail(path);
    ASSERT_TRUE(run_migrations(connection));
    EXPECT_EQ(table_names(connection), kAllTables);
    EXPECT_EQ(user_version(connection), 2);
}

// The migration must fail at its first CREATE on a read-only file.
TEST(Migrations, ReadOnlyFileFailsOnTheFirstCreate) {
    TempFolder dir;
    std::string path = dir.file("larkhollow.db");
    {
        Connection connection = open_or_fail(path);
        // A table is created first so the file is a real database and the read-only open has a
        // schema to read.
        ASSERT_TRUE(connection.execute_batch("CREATE TABLE other (x);"));
    }
    // The file: URI with mode=ro opens the same file read-only.
    Connection connection = open_or_fail("file:" + path + "?mode=ro");
    auto migrated = run_migrations(connection);
    ASSERT_FALSE(migrated);
    EXPECT_EQ(migrated.error().message, "attempt to write a readonly database");
    // Only the pre-existing table is present, so nothing was created.
    EXPECT_EQ(table_names(connection), std::set<std::string>{"other"});
}

}  // namespace
}  // namespace lq::db
