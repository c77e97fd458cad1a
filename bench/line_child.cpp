/*
 * Runs a child process behind two pipes and exchanges line-feed-terminated text with it: start
 * forks and execs with the pipes as the child's standard input and output, send writes a line,
 * receive splits buffered reads at line feeds, and finish, also run by the destructor, closes both
 * ends and reaps the child.
 */
#include "line_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/files/write_all.h"

namespace lq::bench {

Expected<LineChild, std::string> LineChild::start(const std::vector<std::string>& argv) {
    int input[2];
    int output[2];
    if (pipe(input) != 0) return unexpected(std::string("pipe failed"));
    if (pipe(output) != 0) {
        close(input[0]);
        close(input[1]);
        return unexpected(std::string("pipe failed"));
    }
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    // execvp takes a null-terminated array of mutable char pointers, so these point into a local
    // copy of the arguments.
    for (auto& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == -1) {
        for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
        return unexpected(std::string("fork failed"));
    }
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
        execvp(pointers[0], pointers.data());
        // Reached only when execvp fails; 127 is then the status finish reports.
        _exit(127);
    }
    close(input[0]);
    // The parent keeps only the write end of the child's input and the read end of its output;
    // with the other ends left open, neither side would ever see end of file.
    close(output[1]);
    // A child that has gone must not end this process with SIGPIPE on the next send.
    signal(SIGPIPE, SIG_IGN);
    return LineChild(pid, input[1], output[0]);
}

LineChild::LineChild(LineChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      to_child_(std::exchange(other.to_child_, -1)),
      from_child_(std::exchange(other.from_child_, -1)),
      buffered_(std::move(other.buffered_)) {}

LineChild::~LineChild() { finish(); }

bool LineChild::send(const std::string& line) {
    if (to_child_ < 0) return false;
    return files::write_all(to_child_, line + "\n") == 0;
}

std::optional<std::string> LineChild::receive() {
    for (;;) {
        const std::size_t feed = buffered_.find('\n');
        if (feed != std::string::npos) {
            std::string line = buffered_.substr(0, feed);
            // Lines come from the buffer before any new read, so one read holding several lines
            // serves several calls.
            buffered_.erase(0, feed + 1);
            return line;
        }
        if (from_child_ < 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(from_child_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the child closed its output; a partial line still buffered is then not
        // returned.
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

int LineChild::finish() {
    // Closing the child's input first lets a child that reads to end of file exit, so the waitpid
    // below can return.
    if (to_child_ >= 0) close(std::exchange(to_child_, -1));
    if (from_child_ >= 0) close(std::exchange(from_child_, -1));
    if (pid_ < 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lq::bench
