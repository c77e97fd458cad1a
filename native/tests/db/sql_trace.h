// Records the text of every statement a connection runs, in order, while it is alive.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.h"

namespace lq::testing {

class SqlTrace {
public:
    // Registers record as the SQLITE_TRACE_STMT callback with this object as its context.
    explicit SqlTrace(db::Connection& connection) : db_(connection.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &SqlTrace::record, this);
    }
    // Copying is deleted because SQLite holds this object's address as the callback context.
    SqlTrace(const SqlTrace&) = delete;
    SqlTrace& operator=(const SqlTrace&) = delete;
    // Unregisters the callback so SQLite never calls into a destroyed object.
    ~SqlTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }

    const std::vector<std::string>& statements() const { return statements_; }

private:
    static int record(unsigned, void* self, void* statement, void*) {
        // sqlite3_sql gives the prepared text with parameters left unexpanded. A null result is
        // stored as an empty string.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<SqlTrace*>(self)->statements_.push_back(sql != nullptr ? sql : "");
        return 0;
    }
    sqlite3* db_;
    std::vector<std::string> statements_;
};

}  // namespace lq::testing
