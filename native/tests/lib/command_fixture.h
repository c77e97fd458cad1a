// A real database file in a temporary folder, opened as start-up opens it and registered as
// DbState, plus helpers that run one command through dispatch_command and report its answer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "lib/db_state.h"
#include "lib/dispatch.h"
#include "lib/open_database.h"
#include "shell/core/invocation.h"
#include "shell/core/state_registry.h"

namespace lq::app::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lq-lib-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// How one invocation ended.
struct Outcome {
    Handled handled = Handled::no;
    int answers = 0;
    bool ok = false;
    shell::Json value;
    // A reply that the command layer sent as its JSON text.
    std::optional<std::string> reply_text;
    // The reply in compact JSON form, or the error text.
    std::string text() const {
        if (!ok) return value.get<std::string>();
        return reply_text ? *reply_text : value.dump();
    }
};

inline Outcome invoke(shell::StateRegistry& states, std::string command, shell::Payload payload) {
    auto outcome = std::make_shared<Outcome>();
    shell::Invocation invocation{std::move(command), std::move(payload),
                                 shell::Responder(
                                     [outcome](bool ok, shell::Json value) {
                                         ++outcome->answers;
                                         outcome->ok = ok;
                                         outcome->value = std::move(value);
                                     },
                                     [outcome](std::string text) {
                                         ++outcome->answers;
                                         outcome->ok = true;
                                         outcome->reply_text = std::move(text);
                                     })};
    outcome->handled = dispatch_command(invocation, states);
    return *outcome;
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.ok());
        path_ = folder_.file("larkhollow.db");
        auto connection = open_database(path_);
        ASSERT_TRUE(connection) << connection.error().text();
        states_.manage(std::make_unique<DbState>(std::move(connection).value()));
    }

    // Runs `command` with the argument object given as JSON text.
    Outcome call(std::string command, std::string_view args_json) {
        return invoke(states_, std::move(command), shell::Payload(shell::Json::parse(args_json)));
    }

    // The reply in compact JSON form; an error or a missing answer fails the test.
    std::string ok(std::string command, std::string_view args_json) {
        Outcome outcome = call(command, args_json);
        EXPECT_EQ(outcome.handled, Handled::yes) << command;
        EXPECT_EQ(outcome.answers, 1) << command;
        EXPECT_TRUE(outcome.ok) << command << " " << args_json << ": " << outcome.text();
        return outcome.text();
    }

    // The error text; a success or a missing answer fails the test.
    std::string err(std::string command, std::string_view args_json) {
        Outcome outcome = call(command, args_json);
        EXPECT_EQ(outcome.handled, Handled::yes) << command;
        EXPECT_EQ(outcome.answers, 1) << command;
        EXPECT_FALSE(outcome.ok) << command << " " << args_json << ": " << outcome.text();
        return outcome.text();
    }

    // The id member of a JSON object reply.
    std::string id_of(const std::string& reply_json) {
        return shell::Json::parse(reply_json).at("id").get<std::string>();
    }

    std::string add_student(const std::string& name) {
        return id_of(ok("add_student", shell::Json({{"name", name}}).dump()));
    }
    std::string add_subject(const std::string& name) {
        return id_of(ok("add_subject", shell::Json({{"name", name}}).dump()));
    }

    // A second connection to the same file, for looking at rows directly.
    db::Connection raw_connection() {
        auto connection = db::Connection::open(path_);
        EXPECT_TRUE(connection);
        return std::move(connection).value();
    }

    // Every row of a one-column text query.
    std::vector<std::string> texts(const std::string& sql) {
        auto connection = raw_connection();
        std::vector<std::string> values;
        auto statement = connection.prepare(sql);
        EXPECT_TRUE(statement) << statement.error().message;
        if (!statement) return values;
        for (;;) {
            auto row = statement->step();
            EXPECT_TRUE(row) << row.error().message;
            if (!row || !*row) break;
            auto value = statement->column_text(0);
            EXPECT_TRUE(value) << value.error().message;
            values.push_back(value ? *value : std::string("<error>"));
        }
        return values;
    }

    void exec(const char* sql) {
        auto connection = raw_connection();
        auto done = connection.execute_batch(sql);
        ASSERT_TRUE(done) << done.error().message;
    }

    DbState& state() { return *states_.try_get<DbState>(); }
    const std::string& db_path() const { return path_; }
    const TempFolder& folder() const { return folder_; }

    TempFolder folder_;
    std::string path_;
    shell::StateRegistry states_;
};

}  // namespace lq::app::testing
