// An import killed with SIGKILL in the middle of its transaction, after SQLite has already
// written some of the new pages into the database file: on reopening, the hot journal is rolled
// back, the old data is all there and the file passes SQLite's integrity check.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/queries/backup.h"
#include "faults/fault_support.h"
#include "lib/commands/open_database.h"

namespace lq::faults {
namespace {

// A consistent backup, written compactly by hand (the reader takes any layout), that is large
// enough for SQLite to spill pages into the database file long before the import commits.
std::string large_backup_text() {
    constexpr int kCards = 1000;
    constexpr int kAttempts = 100'000;
    std::string text =
        R"({"students":[{"id":"stu-big","display_name":"Big Learner","grade_range":"Unassigned"}],)"
        R"("subjects":[{"id":"sub-big","name":"Everything","is_published":1}],"cards":[)";
    for (int i = 0; i < kCards; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":"card-)" + std::to_string(i) +
                R"(","type":"text","question":"Question number )" + std::to_string(i) +
                R"(?","choices":"[]","accepted_answers":"[\"answer\"]","source":"parent",)"
                R"("status":"active","grade_range":"Unassigned","difficulty":1,)"
                R"("subject_id":"sub-big","student_id":"stu-big"})";
    }
    text += R"(],"attempts":[)";
    for (int i = 0; i < kAttempts; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":)" + std::to_string(i + 1) + R"(,"student_id":"stu-big","card_id":"card-)" +
                std::to_string(i % kCards) + R"(","submitted_answer":"Not tracked yet","is_correct":)" +
                std::to_string(i % 2) + R"(,"attempt_number":)" + std::to_string(i / kCards + 1) +
                R"(,"attempted_at":"2026-03-04 05:06:07"})";
    }
    text += "]}";
    return text;
}

long long file_size(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

TEST(KilledImport, OldDataSurvivesAndIntegrityCheckPasses) {
    TempFolder folder;
    std::string db_path = folder.file("larkhollow.db");
    std::string journal = db_path + "-journal";
    std::string backup = folder.file("large.json");
    std::string before;
    {
        TestClient client(db_path);
        seed_small_data(client);
        before = table_snapshot(client);
    }
    write_bytes(backup, large_backup_text());
    const long long old_size = file_size(db_path);
    ASSERT_GT(old_size, 0);

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto connection = app::open_database(db_path);
        if (!connection) _exit(3);
        auto outcome = db::import_backup(*connection, backup);
        _exit(outcome ? 0 : 4);
    }

    // Wait until the transaction is open (hot journal) and pages have spilled into the file.
    bool killed = false;
    bool ended = false;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (!killed && !ended && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
        } else if (file_size(journal) > 0 && file_size(db_path) > old_size) {
            kill(child, SIGKILL);
            killed = true;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (!ended) {
        if (!killed) kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(killed) << "the import ended before it could be caught inside its transaction";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GT(file_size(journal), 0) << "the kill left no hot journal behind";

    TestClient reopened(db_path);
    EXPECT_EQ(reopened.query("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(table_snapshot(reopened), before);
    EXPECT_EQ(reopened.query("SELECT count(*) FROM attempts"), "1");
}

}  // namespace
}  // namespace lq::faults
