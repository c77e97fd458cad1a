// The application's one shared state: the single database connection behind one lock.
//
// The lock carries a poisoned flag: when code holding it is left through an exception, the flag
// is set and stays set; from then on every use of the lock answers the poisoned-lock text
// instead of running, and the connection is not touched again.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/expected.h"
#include "db/connection.h"

namespace lq::app {

inline constexpr std::string_view kPoisonedLockText = "poisoned lock: another task failed inside";

class DbState {
public:
    explicit DbState(db::Connection connection) : connection_(std::move(connection)) {}

    DbState(const DbState&) = delete;
    DbState& operator=(const DbState&) = delete;

    // Takes the lock (waiting while it is held), runs `body` on the connection and releases the
    // lock. `body` returns an Expected<T, std::string>; a poisoned lock answers the poisoned-lock
    // text without running it. An exception leaving `body` poisons the lock and goes on to the
    // caller.
    template <class Body>
    auto with_lock(Body&& body) -> std::invoke_result_t<Body&, db::Connection&> {
        std::lock_guard guard(mutex_);
        if (poisoned_) return unexpected(std::string(kPoisonedLockText));
        PoisonOnUnwind poison_on_unwind(poisoned_);
        return body(connection_);
    }

private:
    // Sets the flag when it is destroyed by an exception that started after it was made.
    class PoisonOnUnwind {
    public:
        explicit PoisonOnUnwind(bool& flag) : flag_(flag), exceptions_(std::uncaught_exceptions()) {}
        PoisonOnUnwind(const PoisonOnUnwind&) = delete;
        PoisonOnUnwind& operator=(const PoisonOnUnwind&) = delete;
        ~PoisonOnUnwind() {
            if (std::uncaught_exceptions() > exceptions_) flag_ = true;
        }

    private:
        bool& flag_;
        int exceptions_;
    };

    std::mutex mutex_;
    bool poisoned_ = false;  // guarded by mutex_
    db::Connection connection_;
};

}  // namespace lq::app
