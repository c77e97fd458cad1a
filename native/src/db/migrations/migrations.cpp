#include "db/migrations/migrations.h"

#include <cstdint>
#include <string_view>

namespace lq::db {
namespace {

constexpr std::string_view kCreateStudents =
    "CREATE TABLE IF NOT EXISTS students (\n"
    "            id TEXT PRIMARY KEY,\n"
    "            display_name TEXT NOT NULL,\n"
    "            grade_range TEXT NOT NULL\n"
    "        )";

constexpr std::string_view kCreateSubjects =
    "CREATE TABLE IF NOT EXISTS subjects (\n"
    "            id TEXT PRIMARY KEY,\n"
    "            name TEXT NOT NULL,\n"
    "            is_published INTEGER DEFAULT 0\n"
    "        )";

constexpr std::string_view kCreateCards =
    "CREATE TABLE IF NOT EXISTS cards (\n"
    "            id TEXT PRIMARY KEY,\n"
    "            type TEXT NOT NULL,\n"
    "            question TEXT NOT NULL,\n"
    "            choices TEXT DEFAULT '[]',\n"
    "            accepted_answers TEXT DEFAULT '[]',\n"
    "            source TEXT DEFAULT 'parent',\n"
    "            status TEXT DEFAULT 'active',\n"
    "            grade_range TEXT DEFAULT 'Unassigned',\n"
    "            difficulty INTEGER DEFAULT 1,\n"
    "            subject_id TEXT,\n"
    "            student_id TEXT,\n"
    "            FOREIGN KEY (subject_id) REFERENCES subjects (id) ON DELETE SET NULL,\n"
    "            FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE\n"
    "        )";

constexpr std::string_view kCreateAttempts =
    "CREATE TABLE IF NOT EXISTS attempts (\n"
    "            id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "            student_id TEXT NOT NULL,\n"
    "            card_id TEXT NOT NULL,\n"
    "            submitted_answer TEXT,\n"
    "            is_correct INTEGER NOT NULL,\n"
    "            attempt_number INTEGER DEFAULT 1,\n"
    "            attempted_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "            FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE,\n"
    "            FOREIGN KEY (card_id) REFERENCES cards (id) ON DELETE CASCADE\n"
    "        )";

constexpr std::string_view kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings (\n"
    "            id INTEGER PRIMARY KEY DEFAULT 1,\n"
    "            pin TEXT,\n"
    "            security_question_1 TEXT,\n"
    "            security_answer_1 TEXT,\n"
    "            security_question_2 TEXT,\n"
    "            security_answer_2 TEXT,\n"
    "            CHECK (id = 1)\n"
    "        )";

// Prepares one parameterless statement and steps it to the end.
Result<void> run_statement(Connection& connection, std::string_view sql) {
    auto statement = connection.prepare(sql);
    if (!statement) return unexpected(std::move(statement).error());
    for (;;) {
        auto row = statement->step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return {};
    }
}

Result<std::int64_t> read_schema_version(Connection& connection) {
    auto statement = connection.prepare("PRAGMA user_version");
    if (!statement) return unexpected(std::move(statement).error());
    auto row = statement->step();
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return unexpected(Error{0, "Query returned no rows"});
    return statement->column_int64(0);
}

}  // namespace

Result<void> run_migrations(Connection& connection) {
    auto version = read_schema_version(connection);
    if (!version) return unexpected(std::move(version).error());

    if (*version <= 0) {
        for (std::string_view sql : {kCreateStudents, kCreateSubjects, kCreateCards,
                                     kCreateAttempts, kCreateSettings,
                                     std::string_view("PRAGMA user_version=1")}) {
            if (auto done = run_statement(connection, sql); !done) return done;
        }
        *version = 1;
    }
    if (*version == 1) {
        for (std::string_view sql : {kCreateSettings, std::string_view("PRAGMA user_version=2")}) {
            if (auto done = run_statement(connection, sql); !done) return done;
        }
    }
    return {};
}

}  // namespace lq::db
