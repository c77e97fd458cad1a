// Test fixtures for the data store: a database file in a temporary folder, opened like the
// application opens it and brought to the current schema, plus small SQL helpers for setting up
// rows directly and reading them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/execute.h"
#include "db/migrations/migrations.h"
#include "support/temp_folder.h"

namespace lq::testing {

// Opens `path`; a failure ends the test.
inline db::Connection open_or_fail(const std::string& path) {
    auto connection = db::Connection::open(path);
    if (!connection) {
        ADD_FAILURE() << "open " << path << ": " << connection.error().message;
        std::abort();
    }
    return std::move(*connection);
}

class MigratedDatabase {
public:
    MigratedDatabase() : path_(dir_.file("larkhollow.db")), connection_(open_or_fail(path_)) {
        auto migrated = db::run_migrations(connection_);
        EXPECT_TRUE(migrated) << migrated.error().message;
    }

    db::Connection& connection() { return connection_; }
    const std::string& path() const { return path_; }

    // Runs fixed set-up SQL; a failure fails the test.
    template <class... Values>
    void exec(std::string_view sql, const Values&... values) {
        auto done = db::execute(connection_, sql, values...);
        ASSERT_TRUE(done) << sql << ": " << done.error().message;
    }

    // The first column of the first row, as text, integer or nothing (NULL or no row).
    template <class... Values>
    std::optional<std::string> text(std::string_view sql, const Values&... values) {
        auto statement = db::prepare_bound(connection_, sql, values...);
        if (!statement) return std::nullopt;
        auto row = statement->step();
        if (!row || !*row) return std::nullopt;
        auto value = statement->column_optional_text(0);
        return value ? *value : std::nullopt;
    }
    template <class... Values>
    std::optional<std::int64_t> integer(std::string_view sql, const Values&... values) {
        auto statement = db::prepare_bound(connection_, sql, values...);
        if (!statement) return std::nullopt;
        auto row = statement->step();
        if (!row || !*row) return std::nullopt;
        auto value = statement->column_optional_int64(0);
        return value ? *value : std::nullopt;
    }
    std::int64_t count(std::string_view table_query) {
        return integer(table_query).value_or(-1);
    }

    void add_student(const std::string& id, const std::string& name = "Student") {
        exec("INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?2, 'Unassigned')",
             id, name);
    }
    void add_subject(const std::string& id, const std::string& name = "Subject") {
        exec("INSERT INTO subjects (id, name) VALUES (?1, ?2)", id, name);
    }
    void add_card(const std::string& id, const std::optional<std::string>& student_id,
                  const std::optional<std::string>& subject_id = std::nullopt,
                  const std::string& question = "Question?") {
        exec("INSERT INTO cards (id, type, question, subject_id, student_id) "
             "VALUES (?1, 'text', ?2, ?3, ?4)",
             id, question, subject_id, student_id);
    }

private:
    TempFolder dir_;
    std::string path_;
    db::Connection connection_;
};

}  // namespace lq::testing
