// The one-instance lock of a data folder, between real processes: a second taker is refused
// while the holder lives, a kill -9 of the holder frees it at once (helper processes that the
// holder started and that live on do not keep it), a taker that may wait gets it once the
// holder ends, and the holder's note reaches the other process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "faults/fault_support.h"
#include "shell/core/instance_lock.h"

namespace lq::faults {
namespace {

using shell::InstanceLock;

// A child process that takes the folder's lock, writes `note`, optionally starts a helper
// process of its own (`sleep`, which outlives it), says so and then waits to be killed.
class LockHolder {
public:
    LockHolder(const std::string& folder, const std::string& note, bool start_helper) {
        int ready[2];
        if (pipe(ready) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            auto lock = InstanceLock::acquire(folder);
            if (!lock || !lock->write_note(note)) _exit(3);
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
            const std::string line = std::to_string(helper) + "\n";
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
        if (holding_) helper_ = static_cast<pid_t>(std::stol(line));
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

}  // namespace
}  // namespace lq::faults
