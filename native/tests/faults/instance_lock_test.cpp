// The one-instance lock of a data folder, between real processes: a second taker is refused
// while the holder lives, a kill -9 of the holder frees it at once (helper processes that the
// holder started and that live on do not keep it), a taker that may wait gets it once the
// holder ends, and the holder's note reaches the other process. A lock file that cannot be used
// (a folder, a dangling link, another user's file, a read-only data folder) still leaves one
// holder at a time; where nothing at all can be locked, the taker is told so.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults/fault_support.h"
#include "shell/core/instance_lock.h"

namespace lq::faults {
namespace {

namespace fs = std::filesystem;
using shell::InstanceLock;

// A child process that takes the folder's lock (as user `uid`, when it is not -1), writes
// `note` (unless it is empty; with files limited to `file_size_limit` bytes, when that is
// given), optionally starts a helper process of its own (`sleep`, which outlives it), says so
// and whether the note was written, and then waits to be killed.
class LockHolder {
public:
    LockHolder(const std::string& folder, const std::string& note, bool start_helper, int uid = -1,
               rlim_t file_size_limit = RLIM_INFINITY) {
        int ready[2];
        if (pipe(ready) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            if (!become(uid)) _exit(6);
            auto lock = InstanceLock::acquire(folder);
            if (!lock) _exit(3);
            if (file_size_limit != RLIM_INFINITY) {
                // A write past the limit then fails with EFBIG instead of ending the process.
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{file_size_limit, file_size_limit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(7);
            }
            const bool written = note.empty() || lock->write_note(note).has_value();
            if (!written && file_size_limit == RLIM_INFINITY) _exit(8);
            pid_t helper = 0;
            if (start_helper) {
                // The helper's copy of this pipe closes when it has started its program; until
                // then it shares all of its parent's open files.
                int started[2];
                if (pipe2(started, O_CLOEXEC) != 0) _exit(5);
                helper = fork();
                if (helper == 0) {
                    execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
                    _exit(127);
                }
                close(started[1]);
                char byte = 0;
                while (read(started[0], &byte, 1) > 0) {
                }
                close(started[0]);
            }
            const std::string line = std::to_string(helper) + (written ? " noted" : " unnoted") + "\n";
            if (write(ready[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
            for (;;) pause();
        }
        close(ready[1]);
        std::string line;
        pollfd wait_for{ready[0], POLLIN, 0};
        char c = 0;
        while (line.find('\n') == std::string::npos && poll(&wait_for, 1, 60'000) == 1 &&
               read(ready[0], &c, 1) == 1) {
            line += c;
        }
        close(ready[0]);
        holding_ = !line.empty() && line.back() == '\n';
        if (holding_) {
            helper_ = static_cast<pid_t>(std::stol(line));
            note_written_ = line.find(" noted\n") != std::string::npos;
        }
    }
    ~LockHolder() {
        kill_now();
        if (helper_ > 0) {
            kill(helper_, SIGKILL);
            waitpid(helper_, nullptr, 0);  // reaped by init when not ours; then this fails
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return holding_; }
    pid_t helper() const { return helper_; }
    bool note_written() const { return note_written_; }

    // SIGKILL, and waits until the process has ended.
    void kill_now() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    pid_t helper_ = 0;
    bool holding_ = false;
    bool note_written_ = false;
};

TEST(InstanceLockBetweenProcesses, RefusedWhileHeldFreeAfterKillNineNoteShared) {
    TempFolder folder;
    LockHolder holder(folder.path().string(), "window x11 :5 12345\n", true);
    ASSERT_TRUE(holder.holding());
    ASSERT_GT(holder.helper(), 0);

    auto refused = InstanceLock::acquire(folder.path());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().held_elsewhere) << refused.error().cause;
    EXPECT_EQ(InstanceLock::read_note(folder.path()), "window x11 :5 12345\n");

    holder.kill_now();
    ASSERT_EQ(kill(holder.helper(), 0), 0) << "the helper should still be running";
    auto taken = InstanceLock::acquire(folder.path());
    ASSERT_TRUE(taken) << taken.error().cause;
    EXPECT_TRUE(taken->write_note("mine\n"));
    EXPECT_EQ(InstanceLock::read_note(folder.path()), "mine\n");
}

// A holder whose note cannot be written (every write refused, or one cut short) leaves the file
// empty, never with the earlier run's note: a start that finds it holding the lock has nothing
// to wait for, and does not wait on a "closing" that no present holder wrote.
TEST(InstanceLockBetweenProcesses, AHolderWhoseNoteCannotBeWrittenLeavesNoEarlierNoteToActOn) {
    TempFolder folder;
    const struct {
        const char* what;
        rlim_t limit;
    } limits[] = {{"no write at all", 0}, {"a write cut short", 4}};
    for (const auto& c : limits) {
        SCOPED_TRACE(c.what);
        write_bytes((folder.path() / "instance.lock").string(), "closing\n");
        LockHolder unwritten(folder.path().string(), "starting\n", false, -1, c.limit);
        ASSERT_TRUE(unwritten.holding());
        EXPECT_FALSE(unwritten.note_written());
        EXPECT_EQ(InstanceLock::read_note(folder.path()), "");
        std::vector<std::string> seen;
        auto waited = InstanceLock::acquire_before(folder.path(), std::chrono::steady_clock::now() + std::chrono::seconds(60),
                                                   [&] {
                                                       seen.push_back(InstanceLock::read_note(folder.path()));
                                                       return seen.back() == "closing\n";
                                                   });
        ASSERT_FALSE(waited);
        EXPECT_TRUE(waited.error().held_elsewhere);
        EXPECT_EQ(seen, std::vector<std::string>{""});
    }
}

// Reads one line from `fd`, waiting at most `deadline` for it.
std::string read_line(int fd, std::chrono::seconds deadline) {
    std::string line;
    const auto give_up_at = std::chrono::steady_clock::now() + deadline;
    char c = 0;
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up_at - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1 ||
            read(fd, &c, 1) != 1) {
            break;
        }
        line += c;
    }
    return line;
}

TEST(InstanceLockBetweenProcesses, TakerThatMayWaitGetsItOnceTheHolderEnds) {
    TempFolder folder;
    LockHolder holder(folder.path().string(), "closing\n", false);
    ASSERT_TRUE(holder.holding());

    // A deadline already past: refused at once while the holder lives.
    auto refused = InstanceLock::acquire_before(folder.path(), std::chrono::steady_clock::now());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().held_elsewhere);

    // A child that finds the lock held, says so, and waits for it with a generous deadline.
    int lines[2];
    ASSERT_EQ(pipe(lines), 0);
    const pid_t taker = fork();
    ASSERT_GE(taker, 0);
    if (taker == 0) {
        close(lines[0]);
        auto first = InstanceLock::acquire(folder.path());
        const std::string said = first ? "taken at once\n" : "waiting\n";
        if (write(lines[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(4);
        auto lock = InstanceLock::acquire_before(
            folder.path(), std::chrono::steady_clock::now() + std::chrono::seconds(120));
        const std::string outcome = lock ? "taken\n" : "refused\n";
        _exit(write(lines[1], outcome.data(), outcome.size()) == static_cast<ssize_t>(outcome.size()) ? 0 : 4);
    }
    close(lines[1]);
    EXPECT_EQ(read_line(lines[0], std::chrono::seconds(60)), "waiting\n");
    holder.kill_now();
    EXPECT_EQ(read_line(lines[0], std::chrono::seconds(60)), "taken\n");
    close(lines[0]);
    kill(taker, SIGKILL);
    waitpid(taker, nullptr, 0);
}

TEST(InstanceLockBetweenProcesses, WaitEndsAsSoonAsTheWaiterSaysSo) {
    TempFolder folder;
    LockHolder holder(folder.path().string(), "window x11 :5 12345\n", false);
    ASSERT_TRUE(holder.holding());
    int asked = 0;
    auto refused = InstanceLock::acquire_before(folder.path(),
                                                std::chrono::steady_clock::now() + std::chrono::seconds(120),
                                                [&] { return ++asked < 3; });
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().held_elsewhere);
    EXPECT_EQ(asked, 3);
}

TEST(InstanceLockNote, ReplacedByAShorterOneIsExactlyTheNewOne) {
    TempFolder folder;
    auto lock = InstanceLock::acquire(folder.path());
    ASSERT_TRUE(lock) << lock.error().cause;
    for (const char* note : {"window x11 :5 12345\n", "closing\n", "starting\n", "window x11 :12 4194311\n"}) {
        ASSERT_TRUE(lock->write_note(note));
        EXPECT_EQ(InstanceLock::read_note(folder.path()), note);
    }
}

// A lock file that cannot be written holds no holder's note (what is in it was left by an
// earlier run, or is not a note at all), so a start never waits on it.
TEST(InstanceLockNote, NoneInALockFileThatCannotBeWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to read as a user the file is closed to";
    TempFolder scratch;
    ASSERT_EQ(chmod(scratch.path().c_str(), 0711), 0);
    const fs::path data = scratch.path() / "data";
    fs::create_directory(data);
    write_bytes((data / "instance.lock").string(), "closing\n");
    ASSERT_EQ(chmod((data / "instance.lock").c_str(), 0644), 0);
    auto read_as = [&](int uid) {
        return run_in_child([&] {
                   if (!become(uid)) return std::string("could not become user ") + std::to_string(uid);
                   return "note: " + InstanceLock::read_note(data);
               })
            .text_or_failure();
    };
    EXPECT_EQ(read_as(kNobody), "note: ");
    EXPECT_EQ(read_as(-1), "note: closing\n");
}

// One try, in a child process running as `uid` (when it is not -1): "taken", "held elsewhere",
// or "impossible: " and the cause.
std::string try_to_take(const fs::path& folder, int uid) {
    return run_in_child([&] {
               if (!become(uid)) return std::string("could not become user ") + std::to_string(uid);
               auto lock = InstanceLock::acquire(folder);
               if (lock) return std::string("taken");
               if (lock.error().held_elsewhere) return std::string("held elsewhere");
               return "impossible: " + lock.error().cause;
           })
        .text_or_failure();
}

// The kind of the node at `path`, without following a link.
std::string kind_of(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "nothing";
    return S_ISDIR(info.st_mode) ? "folder" : S_ISLNK(info.st_mode) ? "link" : S_ISFIFO(info.st_mode) ? "pipe"
                                                                   : "file";
}

TEST(InstanceLockBetweenProcesses, UnusableLockFileOrReadOnlyFolderStillLeavesOneHolderAtATime) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        bool needs_root;  // to run the takers as another user, for whom the folder is closed
        std::function<void(const fs::path& data)> prepare;
    };
    const Case cases[] = {
        {"the lock file is a folder", false, [](const fs::path& data) { fs::create_directory(data / "instance.lock"); }},
        {"the lock file is a dangling link", false,
         [](const fs::path& data) { fs::create_symlink(data / "gone", data / "instance.lock"); }},
        {"the lock file is a named pipe", false,
         [](const fs::path& data) { ASSERT_EQ(mkfifo((data / "instance.lock").c_str(), 0600), 0); }},
        {"the lock file is another user's, closed to this one", true,
         [](const fs::path& data) {
             write_bytes((data / "instance.lock").string(), "not yours");
             ASSERT_EQ(chmod((data / "instance.lock").c_str(), 0600), 0);
             ASSERT_EQ(chown(data.c_str(), kNobody, kNobody), 0);
         }},
        {"the data folder is read-only and has no lock file", true,
         [](const fs::path& data) { ASSERT_EQ(chmod(data.c_str(), 0555), 0); }},
        {"the data folder is read-only and its lock file read-only", true,
         [](const fs::path& data) {
             write_bytes((data / "instance.lock").string(), "");
             ASSERT_EQ(chmod((data / "instance.lock").c_str(), 0644), 0);
             ASSERT_EQ(chmod(data.c_str(), 0555), 0);
         }},
        {"the data folder cannot be listed, only written", true,
         [](const fs::path& data) { ASSERT_EQ(chmod(data.c_str(), 0333), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !root) {
            std::cout << "not run as root: \"" << c.what << "\" is left out\n";
            continue;
        }
        const int uid = c.needs_root ? kNobody : -1;
        TempFolder scratch;
        ASSERT_EQ(chmod(scratch.path().c_str(), 0711), 0);
        const fs::path data = scratch.path() / "data";
        fs::create_directory(data);
        c.prepare(data);
        const std::string lock_file_kind = kind_of(data / "instance.lock");

        {
            LockHolder holder(data.string(), "", false, uid);
            ASSERT_TRUE(holder.holding());
            EXPECT_EQ(try_to_take(data, uid), "held elsewhere");
            holder.kill_now();
        }
        EXPECT_EQ(try_to_take(data, uid), "taken");
        if (lock_file_kind != "nothing") {
            EXPECT_EQ(kind_of(data / "instance.lock"), lock_file_kind);
        }
        chmod(data.c_str(), 0755);
    }
}

TEST(InstanceLockBetweenProcesses, FolderWhereNothingCanBeLockedIsRefusedAsSuch) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to close the folder to another user";
    TempFolder scratch;
    ASSERT_EQ(chmod(scratch.path().c_str(), 0711), 0);
    const fs::path data = scratch.path() / "data";
    fs::create_directory(data);
    // Its files may be opened by name (the database would open), but the folder can be neither
    // read (to lock it) nor written (to make a lock file).
    ASSERT_EQ(chmod(data.c_str(), 0111), 0);
    const std::string outcome = try_to_take(data, kNobody);
    EXPECT_EQ(outcome, "impossible: neither the folder " + data.string() + " (Permission denied) nor " +
                           (data / "instance.lock").string() + " (Permission denied) can be locked");
    chmod(data.c_str(), 0755);
}

}  // namespace
}  // namespace lq::faults
