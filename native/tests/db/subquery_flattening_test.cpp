// The card list's latest-attempt subquery is planned as a table of its own (built once), not
// folded into the card scan; other statements keep the planner's default.
#include <gtest/gtest.h>

#include <string>

#include "db/queries/cards_sql.h"
#include "db/subquery_flattening.h"
#include "test_database.h"

namespace lq::testing {
namespace {

// The query plan's detail lines of `sql`, joined by line feeds.
std::string plan_of(db::Connection& connection, const std::string& sql) {
    auto statement = connection.prepare("EXPLAIN QUERY PLAN " + sql);
    EXPECT_TRUE(statement) << statement.error().message;
    if (!statement) return {};
    std::string plan;
    for (;;) {
        auto row = statement->step();
        EXPECT_TRUE(row);
        if (!row || !*row) break;
        auto detail = statement->column_text(3);
        if (detail) plan += *detail + "\n";
    }
    return plan;
}

// The card list's own statement text.
const std::string kLatestAttemptJoin(db::sql::kCardList);

TEST(SubqueryFlattening, TheGuardKeepsTheSubqueryApartAndRestoresTheDefaultAfterwards) {
    MigratedDatabase db;
    const std::string folded = plan_of(db.connection(), kLatestAttemptJoin);
    EXPECT_EQ(folded.find("MATERIALIZE"), std::string::npos) << folded;

    {
        const db::SubqueryFlatteningOff apart(db.connection());
        const std::string planned = plan_of(db.connection(), kLatestAttemptJoin);
        EXPECT_NE(planned.find("MATERIALIZE latest_attempt"), std::string::npos) << planned;
    }

    EXPECT_EQ(plan_of(db.connection(), kLatestAttemptJoin), folded);
}

}  // namespace
}  // namespace lq::testing
