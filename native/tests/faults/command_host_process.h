// The command host (the real command layer behind its line protocol) as a process of its own,
// for faults that must hit a fresh process: limits set on it from outside, kills.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "faults/fault_support.h"

namespace lq::faults {

class CommandHostProcess {
public:
    // Starts the command host on `db_path`; fails the test when it cannot be started.
    explicit CommandHostProcess(const std::string& db_path);
    ~CommandHostProcess();
    CommandHostProcess(const CommandHostProcess&) = delete;
    CommandHostProcess& operator=(const CommandHostProcess&) = delete;

    // Sends one request and waits (up to `deadline`) for its answer line. A process that has
    // ended or answered nothing in time gives a reply whose value says so.
    Reply call(const std::string& command, const Json& args = Json::object(),
               std::chrono::seconds deadline = std::chrono::seconds(120));

    // From now on the process may use only `room` bytes of address space more than it uses
    // now; its allocations past that fail. Returns false when the limit cannot be set.
    bool limit_address_space(std::size_t room);

    // Ends its input and waits until it has ended; returns the status as waitpid reports it.
    int finish();

private:
    pid_t pid_ = -1;
    int to_host_ = -1;
    int from_host_ = -1;
    std::string pending_;  // received text after the last answer line
    int next_id_ = 1;
};

}  // namespace lq::faults
