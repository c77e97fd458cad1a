// An export killed while it writes its new file (SIGKILL: nothing of the program runs any more)
// leaves that hidden file beside the backup. The next export to the same path removes it, and
// nothing else: only this user's regular files named exactly like that target's new files, in
// its folder.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/queries/backup.h"
#include "faults/fault_support.h"
#include "lib/open_database.h"

namespace lq::faults {
namespace {

namespace fs = std::filesystem;

// A name of the export's new files for `target`: "." + target + "." + six letters or digits.
bool is_new_file_name_of(const std::string& name, const std::string& target) {
    const std::string stem = "." + target + ".";
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) return false;
    for (char c : name.substr(stem.size())) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Starts an export of `db_path` to `backup` in a child and kills it once its new file beside
// `backup` holds some bytes. Returns the name of the file it left, or "" when it could not be
// caught before it ended.
std::string kill_an_export_while_it_writes(const std::string& db_path, const fs::path& backup) {
    const pid_t child = fork();
    if (child == 0) {
        auto connection = app::open_database(db_path);
        if (!connection) _exit(3);
        auto outcome = db::export_backup(*connection, backup.string());
        _exit(outcome ? 0 : 4);
    }
    if (child < 0) return "";
    std::string left;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (left.empty() && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) return "";
        for (const auto& entry : fs::directory_iterator(backup.parent_path())) {
            const std::string name = entry.path().filename();
            std::error_code error;
            if (is_new_file_name_of(name, backup.filename()) && fs::file_size(entry.path(), error) > 0 &&
                !error) {
                left = name;
            }
        }
        if (left.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? left : "";
}

TEST(KilledExport, NextExportToThePathRemovesItsLeftoverAndNothingElse) {
    TempFolder folder;
    const std::string db_path = folder.file("larkhollow.db");
    const fs::path backups = folder.path() / "backups";
    fs::create_directories(backups / "sub");
    const fs::path backup = backups / "backup.json";
    {
        TestClient client(db_path);
        std::string student = seed_small_data(client);
        // Enough data (about 10 MB of backup) that writing and checking it takes a while.
        EXPECT_EQ(client.query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 10000) INSERT INTO cards (id, type, question, "
                               "accepted_answers, student_id) SELECT 'bulk-' || i, 'text', "
                               "printf('%.900c', 'q'), '[\"a\"]', '" + student + "' FROM n"),
                  "");
    }
    write_bytes(backup.string(), "older backup");

    const std::string leftover = kill_an_export_while_it_writes(db_path, backup);
    ASSERT_FALSE(leftover.empty()) << "the export ended before it could be killed while writing";
    ASSERT_TRUE(fs::exists(backups / leftover));
    EXPECT_EQ(read_bytes(backup.string()), "older backup");

    // Files that are not that target's leftovers, and one more that is (an older one).
    const std::set<std::string> kept = {
        "backup.json",
        ".backup.json.AbC12",      // one letter short
        ".backup.json.AbC1234",    // one letter too many
        ".backup.json.AbC-12",     // not only letters and digits
        "backup.json.AbC123",      // no leading dot
        ".other.json.AbC123",      // another target's
        ".backup.json.Dir123",     // a folder
        ".backup.json.Lnk123",     // a link (to a file that stays too)
        ".backup.json.Fif123",     // a named pipe
        "sub",                     // holds a leftover-like file of its own folder's target
        "pointed-at",
    };
    for (const char* name : {".backup.json.AbC12", ".backup.json.AbC1234", ".backup.json.AbC-12",
                             "backup.json.AbC123", ".other.json.AbC123", "pointed-at"}) {
        write_bytes((backups / name).string(), "keep me");
    }
    fs::create_directory(backups / ".backup.json.Dir123");
    fs::create_symlink(backups / "pointed-at", backups / ".backup.json.Lnk123");
    ASSERT_EQ(mkfifo((backups / ".backup.json.Fif123").c_str(), 0600), 0);
    write_bytes((backups / "sub" / ".backup.json.AbC123").string(), "keep me");
    write_bytes((backups / ".backup.json.Old123").string(), "an older leftover");
    std::set<std::string> expected = kept;
    if (geteuid() == 0) {
        // Another user's file of the same pattern (say, an export of theirs in progress).
        const fs::path theirs = backups / ".backup.json.Usr123";
        write_bytes(theirs.string(), "someone else's");
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        expected.insert(theirs.filename());
    }

    TestClient client(db_path);
    Json reply = client.must("export_data", {{"filePath", backup.string()}});
    EXPECT_EQ(reply, Json("Backup verified! Safe to restore. Includes 1 students, 1 subjects, "
                          "10001 cards, and 1 attempts."));
    EXPECT_EQ(names_in(backups), expected);
    EXPECT_EQ(read_bytes((backups / "pointed-at").string()), "keep me");
    EXPECT_EQ(read_bytes((backups / "sub" / ".backup.json.AbC123").string()), "keep me");
}

}  // namespace
}  // namespace lq::faults
