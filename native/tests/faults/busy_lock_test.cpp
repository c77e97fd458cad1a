// Another connection (as another process would) holds the database file locked: a command waits
// about the busy timeout and answers the engine's text; an import behind another process's
// reader (of any size) waits that long once, fails rolled back and leaves no transaction open,
// and once the lock is gone the next command sees the old data, while an import whose reader
// lets go in time goes through; an answer recorded while another process holds the file is
// refused and stored under no number.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

constexpr const char* kExclusive = "BEGIN EXCLUSIVE;";
// A reader's open transaction: its shared lock lets others write into their own transactions,
// but keeps them from writing to the file, which COMMIT (and a spill of the page cache) must.
constexpr const char* kReading = "BEGIN; SELECT count(*) FROM students;";

// SQLite's pending lock: a write lock on this byte of the database file, which a writer takes
// (and keeps while it waits) before it waits for the readers to go, so that it can take the
// exclusive lock.
constexpr off_t kPendingByte = 0x40000000;

// Whether a process other than this one holds the pending lock of the file that `fd` is open
// on: a writer that waits for the file's readers.
bool a_writer_waits(int fd) {
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = kPendingByte;
    query.l_len = 1;
    return fcntl(fd, F_GETLK, &query) == 0 && query.l_type == F_WRLCK;
}

// A child process that holds the database file locked by `begin` (by default an exclusive lock:
// no other connection may read or write it) from its construction until release(), or, when
// made to let a waiting writer through, until another process waits to write the file.
class LockHoldingProcess {
public:
    enum class Until { released, a_writer_waits };

    explicit LockHoldingProcess(const std::string& path, const char* begin = kExclusive,
                                Until until = Until::released) {
        int held[2];
        int release[2];
        if (pipe(held) != 0 || pipe(release) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(held[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
                _exit(3);
            }
            // Kept open until the end: closing a descriptor of the file would give up every lock
            // that this process holds on it, the connection's included.
            const int watched = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (watched < 0) _exit(5);
            if (write(held[1], "H", 1) != 1) _exit(4);
            // Until the parent closes its end (or ends), or, when that is what ends the hold, a
            // writer waits; then the lock goes with the process. The exit status says which.
            const bool for_a_writer = until == Until::a_writer_waits;
            int status = 1;
            pollfd wait_for{release[0], POLLIN, 0};
            for (;;) {
                if (for_a_writer && a_writer_waits(watched)) {
                    status = 0;
                    break;
                }
                if (poll(&wait_for, 1, for_a_writer ? 2 : -1) > 0) break;
            }
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            close(watched);
            _exit(for_a_writer ? status : 0);
        }
        close(held[1]);
        close(release[0]);
        release_ = release[1];
        pollfd ready{held[0], POLLIN, 0};
        char byte = 0;
        held_ = poll(&ready, 1, 60'000) == 1 && read(held[0], &byte, 1) == 1 && byte == 'H';
        close(held[0]);
    }
    ~LockHoldingProcess() { static_cast<void>(release()); }
    LockHoldingProcess(const LockHoldingProcess&) = delete;
    LockHoldingProcess& operator=(const LockHoldingProcess&) = delete;

    bool held() const { return held_; }

    // Lets the child roll back and end (unless it has already), and waits until it has.
    // Answers whether it ended as it was made to: for one that was to let a waiting writer
    // through, whether it saw one wait.
    bool release() {
        if (release_ >= 0) close(release_);
        release_ = -1;
        if (child_ > 0) {
            waitpid(child_, &status_, 0);
            child_ = -1;
        }
        return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    int status_ = 0;
    bool held_ = false;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(LockedDatabase, CommandWaitsForTheBusyTimeoutAndAnswersTheEngineText) {
    TempFolder folder;
    std::string db_path = folder.file("larkhollow.db");
    TestClient client(db_path);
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

TEST(LockedDatabase, ImportBehindAnotherProcessesReaderFailsOnceRolledBackAndChangesNothing) {
    const struct {
        const char* what;
        int bulk_cards;
    } cases[] = {
        {"a few rows, which fit in the page cache", 0},
        {"about 10 MB, which spill the page cache again and again", 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string db_path = folder.file("larkhollow.db");
        const std::string backup = folder.file("backup.json");
        std::string student;
        std::string before;
        std::string backed_up_cards;
        {
            TestClient client(db_path);
            student = seed_small_data(client);
            add_bulk_cards(client, student, c.bulk_cards);
            client.must("export_data", {{"filePath", backup}});
            backed_up_cards = client.query("SELECT count(*) FROM cards");
            // The backup holds the seeded rows; the database gets one more card on top of them.
            client.must("create_card", {{"studentId", student}, {"question", "Extra?"}, {"answer", "yes"}});
            before = table_snapshot(client);
        }

        LockHoldingProcess reader(db_path, kReading);
        ASSERT_TRUE(reader.held());
        // In a child of its own, so that an import that waits without end is stopped at the
        // deadline instead of holding up the suite.
        ChildOutcome outcome = run_in_child(
            [&] {
                TestClient client(db_path);
                const auto start = std::chrono::steady_clock::now();
                const std::string reply = reply_text(client.call("import_data", {{"filePath", backup}}));
                const bool waited = seconds_since(start) >= 4.0;
                return reply + (waited ? "" : " (answered before the busy timeout)") +
                       (client.in_transaction() ? " (a transaction was left open)" : "");
            },
            std::chrono::seconds(90));
        EXPECT_EQ(outcome.text_or_failure(),
                  "err:Import failed and was safely rolled back. Your current data is untouched. "
                  "Error: database is locked");

        reader.release();
        TestClient client(db_path);
        EXPECT_EQ(table_snapshot(client), before);
        EXPECT_FALSE(client.in_transaction());
        client.must("save_attempt", {{"studentId", student},
                                     {"cardId", client.query("SELECT id FROM cards LIMIT 1")},
                                     {"isCorrect", false}});
        EXPECT_EQ(client.query("SELECT count(*) FROM attempts"), "2");
        // With the reader gone the same file imports.
        EXPECT_EQ(reply_text(client.call("import_data", {{"filePath", backup}})),
                  "ok:Import successful! Added 1 students, 1 subjects, " + backed_up_cards +
                      " cards, and 1 attempts.");
    }
}

TEST(LockedDatabase, ImportWhoseReaderLetsGoWithinTheBusyTimeoutGoesThrough) {
    TempFolder folder;
    const std::string db_path = folder.file("larkhollow.db");
    const std::string backup = folder.file("backup.json");
    TestClient client(db_path);
    const std::string student = seed_small_data(client);
    add_bulk_cards(client, student, 3000);
    client.must("export_data", {{"filePath", backup}});
    const std::string cards = client.query("SELECT count(*) FROM cards");

    // The reader lets go once the import waits for it, to write the file; the import's wait
    // outlasts it.
    LockHoldingProcess reader(db_path, kReading, LockHoldingProcess::Until::a_writer_waits);
    ASSERT_TRUE(reader.held());
    Reply reply = client.call("import_data", {{"filePath", backup}});
    EXPECT_TRUE(reader.release()) << "the import went through without waiting for the reader";
    EXPECT_EQ(reply_text(reply),
              "ok:Import successful! Added 1 students, 1 subjects, " + cards + " cards, and 1 attempts.");
    EXPECT_FALSE(client.in_transaction());
}

TEST(LockedDatabase, AnswerRecordedWhileAnotherProcessHoldsTheFileIsRefusedAndNotNumberedAnew) {
    TempFolder folder;
    std::string db_path = folder.file("larkhollow.db");
    TestClient client(db_path);
    std::string student = seed_small_data(client);
    std::string card = client.query("SELECT id FROM cards LIMIT 1");
    for (int i = 0; i < 2; ++i) {
        client.must("save_attempt", {{"studentId", student}, {"cardId", card}, {"isCorrect", true}});
    }
    ASSERT_EQ(client.query("SELECT max(attempt_number) FROM attempts"), "3");
    const Json answer = {{"studentId", student}, {"cardId", card}, {"isCorrect", false}};

    {
        LockHoldingProcess other(db_path);
        ASSERT_TRUE(other.held());
        auto trace = client.trace_statements();
        Reply reply = client.call("save_attempt", answer);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value, Json("database is locked"));
        // The numbering lookup failed, so the insert is never tried: the command waits for the
        // lock once, not once more for the insert (which, were the lock gone by then, would
        // store the answer under number 1).
        const auto& ran = trace->statements();
        EXPECT_TRUE(std::none_of(ran.begin(), ran.end(), [](const std::string& sql) {
            return sql.rfind("INSERT", 0) == 0;
        })) << "an insert was tried after the lookup failed";
    }

    EXPECT_EQ(client.query("SELECT count(*), max(attempt_number) FROM attempts"), "3|3");
    client.must("save_attempt", answer);
    EXPECT_EQ(client.query("SELECT count(*), max(attempt_number) FROM attempts"), "4|4");
}

}  // namespace
}  // namespace lq::faults
