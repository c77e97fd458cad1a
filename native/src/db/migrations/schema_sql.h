// The statements that create the schema and keep its version.
#pragma once

#include <string_view>

namespace lq::db::sql {

// Each student is keyed by a text id, and both of the other columns are required.
inline constexpr std::string_view kCreateStudents =
    "CREATE TABLE IF NOT EXISTS students (\n"
    "            id TEXT PRIMARY KEY,\n"
    "            display_name TEXT NOT NULL,\n"
    "            grade_range TEXT NOT NULL\n"
    "        )";

// is_published is an INTEGER flag that defaults to 0.
inline constexpr std::string_view kCreateSubjects =
    "CREATE TABLE IF NOT EXISTS subjects (\n"
    "            id TEXT PRIMARY KEY,\n"
    "            name TEXT NOT NULL,\n"
    "            is_published INTEGER DEFAULT 0\n"
    "        )";

// choices and accepted_answers default to the text '[]'. The declared actions set subject_id to
// NULL when its subject is deleted, and delete a student's cards along with the student.
inline constexpr std::string_view kCreateCards =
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

// insert_attempt supplies attempt_number and attempted_at itself, so the defaults here apply only
// to rows inserted without them. The AUTOINCREMENT id gives the report a row key.
inline constexpr std::string_view kCreateAttempts =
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

// The default id of 1 and CHECK (id = 1) allow at most one settings row. IF NOT EXISTS lets the
// version-2 step run this again on a file that already has the table.
inline constexpr std::string_view kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings (\n"
    "            id INTEGER PRIMARY KEY DEFAULT 1,\n"
    "            pin TEXT,\n"
    "            security_question_1 TEXT,\n"
    "            security_answer_1 TEXT,\n"
    "            security_question_2 TEXT,\n"
    "            security_answer_2 TEXT,\n"
    "            CHECK (id = 1)\n"
    "        )";

// This gives one integer row, which is 0 for a file that has never been versioned.
inline constexpr std::string_view kReadSchemaVersion = "PRAGMA user_version";
inline constexpr std::string_view kSetSchemaVersion1 = "PRAGMA user_version=1";
inline constexpr std::string_view kSetSchemaVersion2 = "PRAGMA user_version=2";

}  // namespace lq::db::sql
