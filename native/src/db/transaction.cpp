#include "db/transaction.h"

#include <sqlite3.h>

#include <utility>

#include "db/transaction_sql.h"

namespace lq::db {
namespace {

// How many further ROLLBACKs are tried when one leaves the transaction open.
constexpr int kRollbackRetries = 3;

// After a failed COMMIT or ROLLBACK the transaction may still be open; every later statement
// of the application would then run inside it. Roll back until it is closed. Builds no error
// text, so that it cannot throw (it also runs from the destructor).
void close_open_transaction(Connection& connection) {
    for (int attempt = 0; attempt < kRollbackRetries && connection.in_transaction(); ++attempt) {
        sqlite3_exec(connection.handle(), sql::kRollback, nullptr, nullptr, nullptr);
    }
}

Error already_ended() { return Error{0, "The transaction has already ended"}; }

}  // namespace

Result<Transaction> Transaction::begin(Connection& connection) {
    if (auto begun = connection.execute_batch(sql::kBegin); !begun) {
        return unexpected(std::move(begun).error());
    }
    return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

Transaction::~Transaction() {
    if (connection_ == nullptr) return;
    // Nobody receives an answer here: one ROLLBACK and the retries, all without error texts.
    if (connection_->in_transaction()) {
        sqlite3_exec(connection_->handle(), sql::kRollback, nullptr, nullptr, nullptr);
    }
    close_open_transaction(*connection_);
}

// Both ends keep the guard in charge until the transaction is closed, so that should building
// an error text run out of memory, the destructor still closes it.
Result<void> Transaction::commit() {
    if (connection_ == nullptr) return unexpected(already_ended());
    auto committed = connection_->execute_batch(sql::kCommit);
    if (!committed) close_open_transaction(*connection_);
    connection_ = nullptr;
    return committed;
}

Result<void> Transaction::rollback() {
    if (connection_ == nullptr) return unexpected(already_ended());
    Result<void> rolled_back;
    if (connection_->in_transaction()) {
        rolled_back = connection_->execute_batch(sql::kRollback);
        close_open_transaction(*connection_);
    }
    connection_ = nullptr;
    return rolled_back;
}

}  // namespace lq::db
