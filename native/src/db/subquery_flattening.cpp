#include "db/subquery_flattening.h"

#include <sqlite3.h>

namespace lq::db {
namespace {

// The planner's switch for the query flattener (one bit of the per-connection optimisation mask).
constexpr int kQueryFlattener = 0x0001;

void set_disabled_optimisations(sqlite3* db, int mask) {
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, mask);
}

}  // namespace

SubqueryFlatteningOff::SubqueryFlatteningOff(sqlite3* db) : db_(db) {
    set_disabled_optimisations(db_, kQueryFlattener);
}

SubqueryFlatteningOff::~SubqueryFlatteningOff() {
    // The connection never runs with any other optimisation switched off.
    set_disabled_optimisations(db_, 0);
}

}  // namespace lq::db
