// An export killed while it writes its new file (SIGKILL: nothing of the program runs any more)
// leaves that hidden file beside the backup. The next export into the same folder removes it,
// whatever file that export writes, and nothing else: only this user's regular files named
// exactly like an export's new files, in that folder, that no running export holds. The user's
// own files beside the backup, however much they look like one, stay byte for byte, and so does
// the new file of an export that another process is still writing.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/files/file_replacement.h"
#include "common/text/text_buffer.h"
#include "db/connection.h"
#include "db/queries/backup.h"
#include "faults/fault_support.h"
#include "lib/commands/open_database.h"

namespace lq::faults {
namespace {

namespace fs = std::filesystem;

// The mark in the names of the export's new files: the names below that look like one (or almost)
// are made with it.
constexpr const char* kMarker = ".larkhollow-export-";

// A name of the export's new files (by the file layer's own rule) made for `target`.
bool is_new_file_name_of(const std::string& name, const std::string& target) {
    return files::is_new_file_name(name) && name.starts_with("." + target + kMarker);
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

TEST(KilledExport, NextExportIntoTheFolderRemovesEveryLeftoverAndNothingElse) {
    TempFolder folder;
    const std::string db_path = folder.file("larkhollow.db");
    const fs::path backups = folder.path() / "backups";
    fs::create_directories(backups / "sub");
    const fs::path backup = backups / "backup.json";
    {
        TestClient client(db_path);
        std::string student = seed_small_data(client);
        // Enough data (about 10 MB of backup) that writing and checking it takes a while.
        add_bulk_cards(client, student, 10000);
    }
    write_bytes(backup.string(), "older backup");

    const std::string leftover = kill_an_export_while_it_writes(db_path, backup);
    ASSERT_FALSE(leftover.empty()) << "the export ended before it could be killed while writing";
    ASSERT_TRUE(fs::exists(backups / leftover));
    EXPECT_EQ(read_bytes(backup.string()), "older backup");

    // The user's own files, named as a user might (the old rule took any six letters or digits
    // after the target's name for a leftover), and names near a leftover's that are not one.
    const std::string stem = std::string(".backup.json") + kMarker;
    const std::set<std::string> users_files = {
        ".backup.json.backup", ".backup.json.OLD001", ".backup.json.v2copy", ".backup.json.AbC123",
        "backup.json.AbC123",
        stem + "1234567",    // one digit short
        stem + "123456789",  // one digit too many
        stem + "ABCDEF12",   // upper-case
        stem + "12345g78",   // not a hex digit
        "backup.json" + std::string(kMarker) + "12345678",  // no leading dot
        "." + std::string(kMarker) + "12345678",            // no target's name
        "pointed-at",
    };
    for (const std::string& name : users_files) {
        write_bytes((backups / name).string(), "the user's own: " + name);
    }
    // Leftover-like entries that are not regular files, and one in a folder of its own.
    const std::set<std::string> others = {stem + "d1d1d1d1", stem + "11111111", stem + "f1f0f1f0", "sub"};
    fs::create_directory(backups / (stem + "d1d1d1d1"));
    fs::create_symlink(backups / "pointed-at", backups / (stem + "11111111"));
    ASSERT_EQ(mkfifo((backups / (stem + "f1f0f1f0")).c_str(), 0600), 0);
    write_bytes((backups / "sub" / (stem + "0a0a0a0a")).string(), "keep me");
    // An older leftover of the same target, and leftovers of exports to other files: removed
    // with the new one.
    write_bytes((backups / (stem + "0123abcd")).string(), "an older leftover");
    write_bytes((backups / (".other.json" + std::string(kMarker) + "12345678")).string(), "another's leftover");
    write_bytes((backups / (".Larkhollow Lessons - Backup - 1-2-2026 - 9.05am.json" + std::string(kMarker) +
                            "deadbeef"))
                    .string(),
                "an earlier day's leftover");

    // The next export writes a file of its own name, as the page proposes a new one each time.
    const fs::path next = backups / "Larkhollow Lessons - Backup - 12-17-2026 - 10.30am.json";
    std::set<std::string> expected = {"backup.json", next.filename()};
    expected.insert(users_files.begin(), users_files.end());
    expected.insert(others.begin(), others.end());
    if (geteuid() == 0) {
        // Another user's file of the same pattern (say, an export of theirs in progress).
        const fs::path theirs = backups / (stem + "99999999");
        write_bytes(theirs.string(), "someone else's");
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        expected.insert(theirs.filename());
    }

    TestClient client(db_path);
    Json reply = client.must("export_data", {{"filePath", next.string()}});
    EXPECT_EQ(reply, Json("Backup verified! Safe to restore. Includes 1 students, 1 subjects, "
                          "10001 cards, and 1 attempts."));
    EXPECT_EQ(names_in(backups), expected);
    EXPECT_EQ(read_bytes(backup.string()), "older backup");
    for (const std::string& name : users_files) {
        EXPECT_EQ(read_bytes((backups / name).string()), "the user's own: " + name) << name;
    }
    EXPECT_EQ(read_bytes((backups / "sub" / (stem + "0a0a0a0a")).string()), "keep me");
}

// A child process that begins replacing `target` (as an export of another program would, for
// another data folder), writes its new file and holds it, not yet moved into place, until
// finish(), which moves it and answers whether that worked.
class ExportInProgress {
public:
    explicit ExportInProgress(const fs::path& target) {
        int started[2];
        int go_on[2];
        if (pipe(started) != 0 || pipe(go_on) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(started[0]);
            close(go_on[1]);
            auto file = files::begin_replacement(target.string());
            if (!file) _exit(3);
            text::TextBuffer content;
            content.append("the other export's backup");
            // Called once the new file is written and read back, before it is moved into place:
            // says which file it is, and holds it there until the parent lets it go on.
            const files::ContentCheck hold = [&](std::string_view) -> Expected<void, std::string> {
                std::string line;
                for (const auto& entry : fs::directory_iterator(target.parent_path())) {
                    const std::string name = entry.path().filename();
                    if (files::is_new_file_name(name)) line = name;
                }
                line += "\n";
                if (write(started[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
                char byte = 0;
                if (read(go_on[0], &byte, 1) != 1) _exit(5);
                return {};
            };
            _exit(files::place(*file, content, hold) ? 0 : 6);
        }
        close(started[1]);
        close(go_on[0]);
        go_on_ = go_on[1];
        char c = 0;
        while (read(started[0], &c, 1) == 1 && c != '\n') pending_name_ += c;
        close(started[0]);
    }
    ~ExportInProgress() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ExportInProgress(const ExportInProgress&) = delete;
    ExportInProgress& operator=(const ExportInProgress&) = delete;

    const std::string& pending_name() const { return pending_name_; }

    // Lets it move its file into place; its exit status (0 when that worked).
    int finish() {
        if (write(go_on_, "g", 1) != 1) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int go_on_ = -1;
    std::string pending_name_;
};

TEST(KilledExport, AnExportOfAnotherProcessStillWritingKeepsItsFile) {
    // Whether this export writes the same file as the other one, or another beside it.
    for (const std::string mine : {"backup.json", "mine.json"}) {
        SCOPED_TRACE(mine);
        TempFolder folder;
        const std::string db_path = folder.file("larkhollow.db");
        const fs::path backup = folder.path() / "backup.json";
        TestClient client(db_path);
        seed_small_data(client);

        ExportInProgress other(backup);
        ASSERT_TRUE(is_new_file_name_of(other.pending_name(), backup.filename())) << other.pending_name();
        ASSERT_TRUE(fs::exists(folder.path() / other.pending_name()));

        EXPECT_EQ(reply_text(client.call("export_data", {{"filePath", (folder.path() / mine).string()}})),
                  "ok:Backup verified! Safe to restore. Includes 1 students, 1 subjects, 1 cards, and 1 "
                  "attempts.");
        EXPECT_TRUE(fs::exists(folder.path() / other.pending_name())) << "the other export's file was removed";
        EXPECT_EQ(other.finish(), 0);
        EXPECT_EQ(read_bytes(backup.string()), "the other export's backup");
        std::set<std::string> expected = {"backup.json", "larkhollow.db", mine};
        EXPECT_EQ(names_in(folder.path()), expected);
    }
}

}  // namespace
}  // namespace lq::faults
