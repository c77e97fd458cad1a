#include "db/lock_refusal_watch.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace lq::db {
namespace {

using Clock = std::chrono::steady_clock;

// SQLite calls the busy handler again and again while one lock is being waited for, with at
// most this long between calls (the sleep below); a longer gap means a new wait.
constexpr auto kRetryStep = std::chrono::milliseconds(10);
constexpr auto kNewWaitGap = std::chrono::milliseconds(250);
constexpr auto kBusyTimeout = std::chrono::milliseconds(Connection::kBusyTimeoutMs);

}  // namespace

LockRefusalWatch::LockRefusalWatch(Connection& connection) : connection_(connection) {
    sqlite3_busy_handler(connection_.handle(), &LockRefusalWatch::on_busy, this);
}

LockRefusalWatch::~LockRefusalWatch() {
    sqlite3_busy_timeout(connection_.handle(), Connection::kBusyTimeoutMs);
}

Error LockRefusalWatch::refusal() { return Error{SQLITE_BUSY, sqlite3_errstr(SQLITE_BUSY)}; }

int LockRefusalWatch::on_busy(void* data, int count) {
    auto* self = static_cast<LockRefusalWatch*>(data);
    const auto now = Clock::now();
    if (count == 0 || now - self->last_call_ > kNewWaitGap) self->wait_began_ = now;
    const auto waited = now - self->wait_began_;
    if (waited >= kBusyTimeout) {
        self->refused_ = true;
        return 0;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(kRetryStep, kBusyTimeout - waited));
    self->last_call_ = Clock::now();
    return 1;
}

Result<void> LockRefusalWatch::write_changed_pages() {
    const int rc = sqlite3_db_cacheflush(connection_.handle());
    if (rc == SQLITE_BUSY) {
        refused_ = true;
        return unexpected(refusal());
    }
    if (rc != SQLITE_OK) return unexpected(Error{rc, sqlite3_errstr(rc)});
    return {};
}

}  // namespace lq::db
