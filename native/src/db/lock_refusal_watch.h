// Noticing, during a long run of statements, that a lock of the database file was refused.
//
// SQLite writes changed pages to the file before COMMIT when its page cache fills up ("spills");
// that needs the file's exclusive lock. Should another process hold the file (a reader's open
// transaction is enough), the spill waits the busy timeout, gives up without failing the
// statement, and is tried again by the next statement, which waits as long again: a large
// import would wait without end. While a watch lives, the connection waits for a lock exactly as
// its busy timeout says, and the watch remembers when a wait ran out, so that the caller can stop
// at the first refusal.
#pragma once

#include <chrono>

#include "db/connection.h"

namespace lq::db {

class LockRefusalWatch {
public:
    explicit LockRefusalWatch(Connection& connection);
    ~LockRefusalWatch();  // the connection's own busy timeout again
    LockRefusalWatch(const LockRefusalWatch&) = delete;
    LockRefusalWatch& operator=(const LockRefusalWatch&) = delete;

    // True once a wait for a lock has run out since the watch began.
    bool refused() const { return refused_; }

    // The engine's error for a refused lock ("database is locked").
    static Error refusal();

    // Writes every changed page of the open write transaction to the file now, taking the
    // exclusive lock (waiting for it as the busy timeout says). Fails with the refusal when the
    // lock cannot be had, or with the engine's error of the write.
    Result<void> write_changed_pages();

private:
    static int on_busy(void* self, int count);

    Connection& connection_;
    bool refused_ = false;
    std::chrono::steady_clock::time_point wait_began_{};
    std::chrono::steady_clock::time_point last_call_{};
};

}  // namespace lq::db
