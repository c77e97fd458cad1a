#include "peak_memory.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lq::bench {

Expected<long long, std::string> peak_rss_of_child(const std::vector<std::string>& child_args) {
    std::vector<std::string> args{"/proc/self/exe"};
    args.insert(args.end(), child_args.begin(), child_args.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == -1) return unexpected(std::string("fork failed"));
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return unexpected(std::string("wait4 failed"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return unexpected("the child " + child_args.front() + " failed with status " +
                          std::to_string(status));
    }
    return static_cast<long long>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB on Linux
}

}  // namespace lq::bench
