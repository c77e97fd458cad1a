// The transaction guard: what it commits stays, what it leaves behind is rolled back, a failing
// COMMIT or ROLLBACK is answered and never leaves the connection inside the transaction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/sql_trace.h"
#include "db/test_database.h"
#include "db/transaction.h"

namespace lq::db {
namespace {

using ::testing::ElementsAre;

// Refuses the next `refusals` transaction statements whose verb is `verb` ("COMMIT",
// "ROLLBACK"), standing in for a file that another process holds or a failing disk.
class RefuseTransactionVerb {
public:
    RefuseTransactionVerb(Connection& connection, std::string verb, int refusals)
        : db_(connection.handle()), verb_(std::move(verb)), left_(refusals) {
        sqlite3_set_authorizer(db_, &RefuseTransactionVerb::decide, this);
    }
    RefuseTransactionVerb(const RefuseTransactionVerb&) = delete;
    RefuseTransactionVerb& operator=(const RefuseTransactionVerb&) = delete;
    ~RefuseTransactionVerb() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

private:
    static int decide(void* self, int action, const char* verb, const char*, const char*,
                      const char*) {
        auto* refuse = static_cast<RefuseTransactionVerb*>(self);
        if (action != SQLITE_TRANSACTION || verb == nullptr || refuse->verb_ != verb ||
            refuse->left_ == 0) {
            return SQLITE_OK;
        }
        --refuse->left_;
        return SQLITE_DENY;
    }
    sqlite3* db_;
    std::string verb_;
    int left_;
};

class TransactionGuard : public ::testing::Test {
protected:
    std::int64_t students() { return db.count("SELECT COUNT(*) FROM students"); }

    lq::testing::MigratedDatabase db;
};

TEST_F(TransactionGuard, CommitKeepsTheRowsAndClosesTheTransaction) {
    std::vector<std::string> statements;
    {
        lq::testing::SqlTrace trace(db.connection());
        auto transaction = Transaction::begin(db.connection());
        ASSERT_TRUE(transaction) << transaction.error().message;
        EXPECT_TRUE(db.connection().in_transaction());
        db.add_student("s1");
        ASSERT_TRUE(transaction->commit());
        EXPECT_FALSE(db.connection().in_transaction());
        statements = trace.statements();
    }
    EXPECT_EQ(students(), 1);
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements.front(), "BEGIN;");
    EXPECT_EQ(statements.back(), "COMMIT;");

    // An ended transaction neither commits nor rolls back a second time.
    auto again = Transaction::begin(db.connection());
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->commit());
    lq::testing::SqlTrace after_end(db.connection());
    for (auto ended : {again->commit(), again->rollback()}) {
        ASSERT_FALSE(ended);
        EXPECT_EQ(ended.error().message, "The transaction has already ended");
    }
    EXPECT_THAT(after_end.statements(), ElementsAre());
}

TEST_F(TransactionGuard, LeavingWithoutCommitRollsBackOnce) {
    std::vector<std::string> statements;
    {
        lq::testing::SqlTrace trace(db.connection());
        {
            auto transaction = Transaction::begin(db.connection());
            ASSERT_TRUE(transaction);
            db.add_student("s1");
            // The guard that ends the transaction is the one it was moved to.
            Transaction moved = std::move(*transaction);
            EXPECT_EQ(students(), 1);
        }
        statements = trace.statements();
    }
    EXPECT_FALSE(db.connection().in_transaction());
    EXPECT_EQ(students(), 0);
    EXPECT_EQ(std::count(statements.begin(), statements.end(), "ROLLBACK;"), 1);
    EXPECT_EQ(statements.back(), "ROLLBACK;");
}

TEST_F(TransactionGuard, BeginInsideAnOpenTransactionFailsAndLeavesThatTransactionAlone) {
    ASSERT_TRUE(db.connection().execute_batch("BEGIN;"));
    db.add_student("s1");
    {
        auto nested = Transaction::begin(db.connection());
        ASSERT_FALSE(nested);
        EXPECT_EQ(nested.error().message, "cannot start a transaction within a transaction");
    }
    EXPECT_TRUE(db.connection().in_transaction());
    ASSERT_TRUE(db.connection().execute_batch("COMMIT;"));
    EXPECT_EQ(students(), 1);
}

TEST_F(TransactionGuard, TransactionThatSqliteRolledBackItselfRollsBackWithoutAStatement) {
    auto transaction = Transaction::begin(db.connection());
    ASSERT_TRUE(transaction);
    db.add_student("s1");
    ASSERT_TRUE(db.connection().execute_batch("ROLLBACK;"));  // as the engine does after a full disk
    lq::testing::SqlTrace trace(db.connection());
    EXPECT_TRUE(transaction->rollback());
    EXPECT_THAT(trace.statements(), ElementsAre());
    EXPECT_EQ(students(), 0);
}

// A refused COMMIT or ROLLBACK answers the engine's error; the transaction is then closed by a
// further ROLLBACK (the one statement that runs: a refused one never starts) and nothing written
// inside it stays.
TEST_F(TransactionGuard, FailingCommitOrRollbackIsAnsweredAndTheTransactionClosed) {
    struct Case {
        const char* refused_verb;
        bool commit;
    };
    const Case cases[] = {{"COMMIT", true}, {"ROLLBACK", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused_verb);
        auto transaction = Transaction::begin(db.connection());
        ASSERT_TRUE(transaction);
        db.add_student("s1");
        Result<void> ended;
        std::vector<std::string> statements;
        {
            RefuseTransactionVerb refuse(db.connection(), c.refused_verb, 1);
            lq::testing::SqlTrace trace(db.connection());
            ended = c.commit ? transaction->commit() : transaction->rollback();
            statements = trace.statements();
        }
        ASSERT_FALSE(ended);
        EXPECT_EQ(ended.error().code, SQLITE_AUTH);
        EXPECT_EQ(ended.error().message, "not authorized");
        EXPECT_FALSE(db.connection().in_transaction());
        EXPECT_EQ(students(), 0);
        EXPECT_THAT(statements, ElementsAre("ROLLBACK;"));
    }
}

}  // namespace
}  // namespace lq::db
