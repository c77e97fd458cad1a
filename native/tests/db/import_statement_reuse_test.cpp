// The import inserts every list through one statement per table, reset between rows: each row
// gets its own values, the statements run one per row in order, and a failure late in a long
// list still answers the engine's text and rolls back everything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "db/connection.h"
#include "db/queries/backup.h"
#include "db/queries/backup_sql.h"
#include "db/sql_trace.h"
#include "support/temp_folder.h"
#include "db/test_database.h"

namespace {

using lq::db::sql::kImportAttempt;

// Writes in binary mode so the JSON bytes are unchanged. The temporary stream is closed at the end
// of the statement, before the import reads the file.
void write_text(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// One student, two cards (one with a subject, one without) and `attempts` attempts with ids
// 1..attempts, except that the attempt at `repeat_at` (when >= 0) repeats the id of the first.
std::string backup_text(int attempts, int repeat_at) {
    // Card c2 has a null `subject_id`, so the import must bind NULL for that column on one row and
    // a value on the other.
    std::string text =
        R"({"students":[{"id":"s","display_name":"Sam","grade_range":"G"}],)"
        R"("subjects":[{"id":"b","name":"B","is_published":1}],"cards":[)"
        R"({"id":"c1","type":"text","question":"q1","choices":"[]","accepted_answers":"[]",)"
        R"("source":"parent","status":"active","grade_range":"U","difficulty":1,"subject_id":"b","student_id":"s"},)"
        R"({"id":"c2","type":"text","question":"q2","choices":"[]","accepted_answers":"[]",)"
        R"("source":"parent","status":"active","grade_range":"U","difficulty":2,"subject_id":null,"student_id":"s"}],)"
        R"("attempts":[)";
    for (int i = 0; i < attempts; ++i) {
        if (i > 0) text += ",";
        // With `backup_text(300, 250)`, i=250 gets id 1, the same as i=0. The 251st attempt insert
        // therefore breaks uniqueness.
        int id = i == repeat_at ? 1 : i + 1;
        // Each row differs, so stale bindings would show. For i=499: id 500, card c2 (499%2+1),
        // answer "a499", `is_correct` 1, `attempt_number` 499. That is the row checked below.
        text += R"({"id":)" + std::to_string(id) + R"(,"student_id":"s","card_id":"c)" +
                std::to_string(i % 2 + 1) + R"(","submitted_answer":"a)" + std::to_string(i) +
                R"(","is_correct":)" + std::to_string(i % 2) + R"(,"attempt_number":)" +
                std::to_string(i) + R"(,"attempted_at":"t"})";
    }
    return text + "]}";
}

// Clearing the bindings makes the next step insert NULLs, which the NOT NULL rule on
// `display_name` rejects. The count of 1 shows that the first step inserted one row and the failed
// one added none.
TEST(StatementReset, ClearsTheBindingsAndRunsAgain) {
    lq::testing::MigratedDatabase db;
    auto statement = db.connection().prepare(
        "INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->bind_text(1, "a"));
    ASSERT_TRUE(statement->bind_text(2, "Ann"));
    ASSERT_TRUE(statement->bind_text(3, "G"));
    ASSERT_TRUE(statement->step());
    ASSERT_TRUE(statement->reset_and_clear_bindings());
    auto unbound = statement->step();
    ASSERT_FALSE(unbound);
    EXPECT_EQ(unbound.error().message, "NOT NULL constraint failed: students.display_name");
    EXPECT_EQ(db.integer("SELECT count(*) FROM students"), 1);
}

TEST(ImportStatementReuse, EveryRowKeepsItsOwnValues) {
    lq::testing::MigratedDatabase db;
    lq::testing::TempFolder files;
    const std::string path = files.file("backup.json");
    write_text(path, backup_text(500, -1));
    lq::testing::SqlTrace trace(db.connection());
    auto imported = lq::db::import_backup(db.connection(), path);
    ASSERT_TRUE(imported) << imported.error();
    // Exactly 500 traced runs of the shared attempt statement means one per row.
    EXPECT_EQ(std::count(trace.statements().begin(), trace.statements().end(), kImportAttempt), 500);
    EXPECT_EQ(db.integer("SELECT count(*) FROM attempts"), 500);
    EXPECT_EQ(db.text("SELECT submitted_answer || '/' || card_id || '/' || is_correct || '/' || "
                      "attempt_number FROM attempts WHERE id = 500"),
              "a499/c2/1/499");
    EXPECT_EQ(db.integer("SELECT count(*) FROM cards WHERE id = 'c2' AND subject_id IS NULL AND "
                         "difficulty = 2"),
              1);
}

// The student "old" exists before the import, so the rollback can be checked against data already
// present.
TEST(ImportStatementReuse, FailureLateInAListRollsBackWithTheEngineText) {
    lq::testing::MigratedDatabase db;
    db.exec("INSERT INTO students (id, display_name, grade_range) VALUES ('old', 'Old', 'G')");
    lq::testing::TempFolder files;
    const std::string path = files.file("backup.json");
    write_text(path, backup_text(300, 250));
    lq::testing::SqlTrace trace(db.connection());
    auto imported = lq::db::import_backup(db.connection(), path);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(),
              "Import failed and was safely rolled back. Your current data is untouched. Error: "
              "UNIQUE constraint failed: attempts.id");
    // 251 runs means attempts 1..250 succeed and the duplicate at index 250 is the last. The
    // import stops there, and the trace then ends with the ROLLBACK.
    EXPECT_EQ(std::count(trace.statements().begin(), trace.statements().end(), kImportAttempt), 251);
    EXPECT_EQ(trace.statements().back(), "ROLLBACK;");
    EXPECT_FALSE(db.connection().in_transaction());
    // Only "old" remains, so the imported student "s" was rolled back along with every attempt.
    EXPECT_EQ(db.text("SELECT group_concat(id) FROM students"), "old");
    EXPECT_EQ(db.integer("SELECT count(*) FROM attempts"), 0);
}

}  // namespace
