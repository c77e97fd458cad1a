// Runs one task on a new named thread with a stack of a given size and waits for it to end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/expected.h"

namespace lq::shell {

struct StartupThreadFailure {
    enum class Kind { cannot_start, task_failed };
    Kind kind;
    std::string cause;  // the system's error, or what the task failed with
};

// `name` is at most 15 bytes (the system's limit). The task's own failure (an exception leaving
// it) is reported as task_failed; it never escapes the thread.
Expected<void, StartupThreadFailure> run_on_startup_thread(const char* name, std::size_t stack_size,
                                                           const std::function<void()>& task);

}  // namespace lq::shell
