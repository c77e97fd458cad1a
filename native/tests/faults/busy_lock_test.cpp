// Another connection (as another process would) holds the database file locked: a command waits
// about the busy timeout and answers the engine's text; an import whose COMMIT cannot complete
// leaves no transaction open, and once the lock is gone the next command sees the old data.
#include <sqlite3.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "faults/fault_support.h"

namespace lq::faults {
namespace {

// A second, independent connection to the same file.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~OtherConnection() { sqlite3_close_v2(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    void run(const char* sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message != nullptr ? message : "");
        sqlite3_free(message);
    }

private:
    sqlite3* db_ = nullptr;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(LockedDatabase, CommandWaitsForTheBusyTimeoutAndAnswersTheEngineText) {
    ScratchFolder folder;
    std::string db_path = folder.file("larkhollow.db");
    CommandClient client(db_path);
    seed_small_data(client);
    Json students = client.must("get_students");

    OtherConnection other(db_path);
    other.run("BEGIN EXCLUSIVE;");
    auto start = std::chrono::steady_clock::now();
    Reply reply = client.call("get_students");
    double waited = seconds_since(start);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, Json("database is locked"));
    EXPECT_GE(waited, 4.0);

    other.run("ROLLBACK;");
    EXPECT_EQ(client.must("get_students"), students);
}

TEST(LockedDatabase, ImportWhoseCommitFailsLeavesNoTransactionOpen) {
    ScratchFolder folder;
    std::string db_path = folder.file("larkhollow.db");
    std::string backup = folder.file("backup.json");
    CommandClient client(db_path);
    std::string student = seed_small_data(client);
    client.must("export_data", {{"filePath", backup}});
    // The backup holds the seeded rows; the database gets one more card on top of them.
    client.must("create_card", {{"studentId", student}, {"question", "Extra?"}, {"answer", "yes"}});
    std::string before = table_snapshot(client);

    // A reader's open transaction keeps its shared lock: the import can write into its own
    // transaction, but its COMMIT cannot take the exclusive lock.
    OtherConnection other(db_path);
    other.run("BEGIN; SELECT count(*) FROM students;");
    Reply reply = client.call("import_data", {{"filePath", backup}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, Json("database is locked"));
    EXPECT_FALSE(client.in_transaction());

    other.run("COMMIT;");
    EXPECT_EQ(table_snapshot(client), before);
    client.must("save_attempt", {{"studentId", student},
                                 {"cardId", client.query("SELECT id FROM cards LIMIT 1")},
                                 {"isCorrect", false}});
    EXPECT_EQ(client.query("SELECT count(*) FROM attempts"), "2");
}

}  // namespace
}  // namespace lq::faults
