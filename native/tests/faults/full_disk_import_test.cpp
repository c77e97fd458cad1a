// An import into a database file that cannot grow (a file-size limit, a small filesystem): SQLite
// rolls the transaction back by itself when a write fails, so the answer is the rolled-back text
// with the write's own error, the data is untouched and no transaction stays open.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "faults/fault_support.h"

namespace lq::faults {
namespace {

constexpr const char* kRolledBack =
    "Import failed and was safely rolled back. Your current data is untouched. Error: ";

// A consistent backup of many long cards: megabytes of pages, far more than SQLite keeps in
// memory, so they are written to the file long before the import commits.
std::string many_cards_backup() {
    std::string text =
        R"({"students":[{"id":"s-many","display_name":"Many","grade_range":"Unassigned"}],)"
        R"("subjects":[],"cards":[)";
    const std::string question(300, 'q');
    for (int i = 0; i < 20'000; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":"c-)" + std::to_string(i) + R"(","type":"text","question":")" + question +
                R"(","choices":"[]","accepted_answers":"[\"a\"]","source":"parent",)"
                R"("status":"active","grade_range":"Unassigned","difficulty":1,)"
                R"("subject_id":null,"student_id":"s-many"})";
    }
    text += R"(],"attempts":[]})";
    return text;
}

// Seeds a database at `db_path`, imports `backup` into it after `limit_growth` has run, and
// describes what came of it: the reply, whether the data is as before, whether a transaction
// is left open, and whether the next command works.
std::string import_into_a_full_disk(const std::string& db_path, const std::string& backup,
                                    const std::function<std::string()>& limit_growth) {
    TestClient client(db_path);
    seed_small_data(client);
    const std::string before = table_snapshot(client);
    if (std::string failed = limit_growth(); !failed.empty()) return failed;
    const std::string reply = reply_text(client.call("import_data", {{"filePath", backup}}));
    return reply + "\ndata " + (table_snapshot(client) == before ? "untouched" : "changed") +
           "\ntransaction " + (client.in_transaction() ? "open" : "closed") + "\nnext command " +
           (client.call("get_students").ok ? "works" : "fails");
}

std::string expected_outcome(const std::string& error) {
    return "err:" + std::string(kRolledBack) + error +
           "\ndata untouched\ntransaction closed\nnext command works";
}

TEST(FullDiskImport, FileSizeLimitAnswersTheRolledBackTextWithTheWriteError) {
    TempFolder folder;
    const std::string backup = folder.file("many.json");
    write_bytes(backup, many_cards_backup());
    const std::string db_path = folder.file("larkhollow.db");

    ChildOutcome outcome = run_in_child([&] {
        return import_into_a_full_disk(db_path, backup, [] {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            const rlim_t limit = 256 * 1024;
            rlimit size_limit{limit, limit};
            return setrlimit(RLIMIT_FSIZE, &size_limit) == 0 ? std::string()
                                                              : std::string("setrlimit failed");
        });
    });
    EXPECT_EQ(outcome.text_or_failure(), expected_outcome("disk I/O error"));
}

TEST(FullDiskImport, SmallFilesystemAnswersTheRolledBackTextWithDatabaseOrDiskIsFull) {
    TempFolder folder;
    const std::string backup = folder.file("many.json");
    write_bytes(backup, many_cards_backup());
    const std::filesystem::path small = folder.path() / "small";
    std::filesystem::create_directory(small);

    // The child mounts a small filesystem in a mount namespace of its own (as an unprivileged
    // user, inside a user namespace), so nothing outside it sees the mount.
    ChildOutcome outcome = run_in_child([&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("skip: no mount namespace: ") + std::strerror(errno);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0) {
            return std::string("skip: cannot mount a small filesystem: ") + std::strerror(errno);
        }
        return import_into_a_full_disk((small / "larkhollow.db").string(), backup,
                                       [] { return std::string(); });
    });
    const std::string text = outcome.text_or_failure();
    if (text.rfind("skip:", 0) == 0) GTEST_SKIP() << text;
    EXPECT_EQ(text, expected_outcome("database or disk is full"));
}

}  // namespace
}  // namespace lq::faults
