// Plans the statements prepared while it lives without folding subqueries of the FROM clause
// into the outer query. The card list's latest-attempt subquery, folded in, is searched once per
// card (cards x attempts lookups); kept apart, it is built once and joined through an index.
#pragma once

#include "db/connection.h"

namespace lq::db {

class SubqueryFlatteningOff {
public:
    explicit SubqueryFlatteningOff(Connection& connection)
        : SubqueryFlatteningOff(connection.handle()) {}
    explicit SubqueryFlatteningOff(sqlite3* db);
    ~SubqueryFlatteningOff();
    SubqueryFlatteningOff(const SubqueryFlatteningOff&) = delete;
    SubqueryFlatteningOff& operator=(const SubqueryFlatteningOff&) = delete;

private:
    sqlite3* db_;
};

}  // namespace lq::db
