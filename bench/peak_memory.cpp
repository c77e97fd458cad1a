/*
 * Measures peak resident memory: own_peak_rss reads this process's VmHWM line, and
 * peak_rss_of_child runs this program again with the given arguments plus a pipe's write
 * descriptor and reads back the number written there.
 */
#include "peak_memory.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace lq::bench {

long long own_peak_rss() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value follows the label in kB: "VmHWM:   2048 kB" gives 2048 * 1024 = 2097152 bytes,
        // since atoll skips the blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;  // kB
    }
    return 0;
}

Expected<long long, std::string> peak_rss_of_child(const std::vector<std::string>& child_args) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return unexpected(std::string("pipe failed"));
    std::vector<std::string> args{"/proc/self/exe"};
    args.insert(args.end(), child_args.begin(), child_args.end());
    args.push_back(std::to_string(pipe_fds[1]));  // where the child writes its peak
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == -1) return unexpected(std::string("fork failed"));
    if (child == 0) {
        close(pipe_fds[0]);
        // The write end stays open across execv, as pipe sets no close-on-exec, so the child can
        // write to the descriptor number it is given.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Once the parent's copy is closed, the read loop ends when the child closes its end or exits.
    close(pipe_fds[1]);
    std::string report;
    char chunk[64];
    ssize_t got = 0;
    while ((got = read(pipe_fds[0], chunk, sizeof chunk)) > 0) report.append(chunk, got);
    close(pipe_fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return unexpected(std::string("waitpid failed"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
        return unexpected("the child " + child_args.at(1) + " failed with status " +
                          std::to_string(status));
    }
    return std::atoll(report.c_str());
}

}  // namespace lq::bench
