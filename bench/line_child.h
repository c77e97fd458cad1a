// A child process spoken to in lines: its standard input and output are pipes of ours, its
// standard error is left as ours. Ending the object closes its input and waits for it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "common/expected.h"

namespace lq::bench {

class LineChild {
public:
    // Starts `argv[0]` (looked up in PATH) with the arguments that follow.
    static Expected<LineChild, std::string> start(const std::vector<std::string>& argv);

    LineChild(LineChild&& other) noexcept;
    LineChild& operator=(LineChild&&) = delete;
    LineChild(const LineChild&) = delete;
    LineChild& operator=(const LineChild&) = delete;
    ~LineChild();

    // Writes `line` and a line feed; false when the child no longer reads.
    bool send(const std::string& line);
    // The next line without its line feed; nothing at the end of the child's output.
    std::optional<std::string> receive();
    // Closes the child's input and waits for it; its exit status (-1 when it did not exit).
    int finish();

private:
    LineChild(pid_t pid, int to_child, int from_child) : pid_(pid), to_child_(to_child), from_child_(from_child) {}
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffered_;
};

}  // namespace lq::bench
