#include "db/transaction.h"

#include <utility>

#include "db/transaction_sql.h"

namespace lq::db {
namespace {

// How many further ROLLBACKs are tried when one leaves the transaction open.
constexpr int kRollbackRetries = 3;

// After a failed COMMIT or ROLLBACK the transaction may still be open; every later statement
// of the application would then run inside it. Roll back until it is closed.
void close_open_transaction(Connection& connection) {
    for (int attempt = 0; attempt < kRollbackRetries && connection.in_transaction(); ++attempt) {
        (void)connection.execute_batch(sql::kRollback);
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
    if (connection_ != nullptr) (void)rollback();
}

Result<void> Transaction::commit() {
    if (connection_ == nullptr) return unexpected(already_ended());
    Connection& connection = *std::exchange(connection_, nullptr);
    auto committed = connection.execute_batch(sql::kCommit);
    if (!committed) close_open_transaction(connection);
    return committed;
}

Result<void> Transaction::rollback() {
    if (connection_ == nullptr) return unexpected(already_ended());
    Connection& connection = *std::exchange(connection_, nullptr);
    if (!connection.in_transaction()) return {};
    auto rolled_back = connection.execute_batch(sql::kRollback);
    close_open_transaction(connection);
    return rolled_back;
}

}  // namespace lq::db
