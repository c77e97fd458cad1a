/*
 * Runs one task on a fresh pthread with a chosen stack size and blocks until that thread ends. The
 * thread gets a `ThreadJob` on the caller's stack. `thread_main` names the thread, runs the task
 * and records any exception in the job. The caller reads the job only after the join. Setup
 * failures are reported as `cannot_start`; a failed join or a task exception is reported as
 * `task_failed`.
 */
#include "shell/core/startup_thread.h"

#include <pthread.h>

#include <exception>

#include "common/files/os_error.h"

namespace lq::shell {
namespace {

// The task thread alone writes `failed` and `cause` while it runs; the caller reads them only
// after the join.
struct ThreadJob {
    const char* name;
    const std::function<void()>* task;
    bool failed = false;
    std::string cause;
};

void* thread_main(void* argument) {
    auto* job = static_cast<ThreadJob*>(argument);
    // The result is ignored, so a name the system refuses leaves the thread unnamed but still runs
    // the task.
    pthread_setname_np(pthread_self(), job->name);
    try {
        (*job->task)();
    } catch (const std::exception& error) {
        job->failed = true;
        job->cause = error.what();
    } catch (...) {
        job->failed = true;
        job->cause = "unknown failure";
    }
    return nullptr;
}

// RAII for the thread attributes.
class ThreadAttributes {
public:
    // `ok_` lets the destructor destroy only attributes that were actually initialised.
    ThreadAttributes() { ok_ = pthread_attr_init(&attr_) == 0; }
    ~ThreadAttributes() {
        if (ok_) pthread_attr_destroy(&attr_);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    bool ok() const { return ok_; }
    pthread_attr_t* get() { return &attr_; }

private:
    pthread_attr_t attr_{};
    bool ok_ = false;
};

}  // namespace

Expected<void, StartupThreadFailure> run_on_startup_thread(const char* name, std::size_t stack_size,
                                                           const std::function<void()>& task) {
    using Kind = StartupThreadFailure::Kind;
    ThreadAttributes attributes;
    if (!attributes.ok()) return unexpected(StartupThreadFailure{Kind::cannot_start, "cannot set up thread attributes"});
    if (int rc = pthread_attr_setstacksize(attributes.get(), stack_size); rc != 0) {
        return unexpected(StartupThreadFailure{Kind::cannot_start, files::os_message(rc)});
    }
    ThreadJob job{name, &task, false, {}};
    pthread_t thread{};
    if (int rc = pthread_create(&thread, attributes.get(), thread_main, &job); rc != 0) {
        return unexpected(StartupThreadFailure{Kind::cannot_start, files::os_message(rc)});
    }
    // The join has to finish before returning, because the running thread points into `job` and
    // `task`.
    if (int rc = pthread_join(thread, nullptr); rc != 0) {
        return unexpected(StartupThreadFailure{Kind::task_failed, files::os_message(rc)});
    }
    if (job.failed) return unexpected(StartupThreadFailure{Kind::task_failed, job.cause});
    return {};
}

}  // namespace lq::shell
