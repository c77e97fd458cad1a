// One transaction on a connection: begun by `begin`, ended by `commit` or `rollback`, and rolled
// back when the guard is left without either. The connection is never left inside a transaction
// the guard opened: when COMMIT or ROLLBACK fails and the transaction is still open, it is
// rolled back again until it is closed.
#pragma once

#include "db/connection.h"

namespace lq::db {

class Transaction {
public:
    // Runs "BEGIN;"; its failure is the engine's error and no transaction is open.
    static Result<Transaction> begin(Connection& connection);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Runs "COMMIT;". Its failure is the commit's error; the transaction is then rolled back.
    Result<void> commit();

    // Runs "ROLLBACK;" and answers its error, if any. When SQLite has already rolled the
    // transaction back by itself (after a failed write, such as on a full disk), nothing is run
    // and the answer is success: the data is as it was before BEGIN.
    Result<void> rollback();

    // Either of them on a transaction that has already ended fails with
    // "The transaction has already ended" and runs nothing.

private:
    explicit Transaction(Connection& connection) : connection_(&connection) {}
    Connection* connection_;  // null once the transaction has ended (or the guard moved away)
};

}  // namespace lq::db
