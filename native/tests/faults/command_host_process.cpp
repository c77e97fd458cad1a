/*
 * Runs the command host binary as a child process joined by two pipes, one for its standard input
 * and one for its standard output, and talks to it in newline-delimited JSON. Each call writes one
 * request tagged with a rising id, then reads until a whole line arrives. Bytes past that line
 * stay in pending_ for the next call. limit_address_space caps the running child's address space
 * from outside. finish, which the destructor also runs, closes the request pipe and reaps the
 * child.
 */
#include "faults/command_host_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "common/files/write_all.h"

#include <gtest/gtest.h>

namespace lq::faults {
namespace {

Reply failed_reply(const std::string& why) { return Reply{false, Json("command host: " + why)}; }

}  // namespace

CommandHostProcess::CommandHostProcess(const std::string& db_path) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // In the child the pipe ends become standard input and output, and all four original
        // descriptors are closed. If the child kept in[1] open, it would never see end of input
        // after the parent closes to_host_.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execl(LQ_COMMAND_HOST, LQ_COMMAND_HOST, db_path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the destructors and stdio buffers copied from
        // the test, and 127 is the shell's status for a command that cannot run.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_host_ = in[1];
    from_host_ = out[0];
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
    // A host that ends early must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

CommandHostProcess::~CommandHostProcess() { finish(); }

Reply CommandHostProcess::call(const std::string& command, const Json& args,
                               std::chrono::seconds deadline) {
    // Ids start at 1 and rise with each call, so an answer carrying any other id is reported
    // instead of accepted.
    const int id = next_id_++;
    const Json request = {{"id", id}, {"cmd", command}, {"args", args}};
    if (files::write_all(to_host_, request.dump() + "\n") != 0) return failed_reply("its input is closed");
    const auto give_up_at = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Checked before reading, so a line already buffered by an earlier read is used without
        // waiting on the pipe.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            Json answer = Json::parse(line, nullptr, false);
            // Parsed with exceptions off. A malformed line, a line without an id, or another
            // request's id becomes a failed reply.
            if (answer.is_discarded() || !answer.contains("id") || answer["id"] != id) {
                return failed_reply("unexpected answer " + line);
            }
            if (answer.contains("ok")) return Reply{true, answer["ok"]};
            // With no "ok" key, the "err" value is the failure value, or null when that key is
            // absent too.
            return Reply{false, answer.value("err", Json())};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up_at - std::chrono::steady_clock::now());
        // The time left is recomputed on every pass, so poll wakeups never stretch the deadline; a
        // poll result of 0 or -1 loops back here.
        if (left.count() <= 0) return failed_reply("no answer in time");
        pollfd ready{from_host_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[65536];
        const ssize_t got = read(from_host_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 means the host's end of the output pipe is closed.
        if (got <= 0) return failed_reply("it ended without answering");
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

bool CommandHostProcess::limit_address_space(std::size_t room) {
    if (pid_ <= 0) return false;
    // The first statm field is the program's total size in pages. The new soft limit is that size
    // in bytes plus room: 5000 pages of 4096 bytes with room 1048576 gives 20480000 + 1048576 =
    // 21528576. The hard limit is kept.
    std::ifstream statm("/proc/" + std::to_string(pid_) + "/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) return false;
    rlimit current{};
    if (prlimit(pid_, RLIMIT_AS, nullptr, &current) != 0) return false;
    const rlimit lowered{pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room,
                         current.rlim_max};
    return prlimit(pid_, RLIMIT_AS, &lowered, nullptr) == 0;
}

int CommandHostProcess::finish() {
    // The input is closed first so the host sees end of input; otherwise waitpid could wait on a
    // host still reading.
    if (to_host_ >= 0) close(to_host_);
    to_host_ = -1;
    int status = 0;
    if (pid_ > 0) {
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // pid_ becomes -1, so a later finish, such as the destructor's, returns 0 without waiting
        // again.
        pid_ = -1;
    }
    if (from_host_ >= 0) close(from_host_);
    from_host_ = -1;
    return status;
}

}  // namespace lq::faults
