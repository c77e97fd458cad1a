// A real database file in a temporary folder, opened through the command client (as start-up
// opens it), plus helpers that run one command through the client and report its answer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "lib/client/command_client.h"
#include "lib/commands/db_state.h"
#include "shell/core/invocation.h"
#include "support/temp_folder.h"

namespace lq::app::testing {

using lq::testing::TempFolder;

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.file("larkhollow.db");
        auto opened = CommandClient::open(path_);
        ASSERT_TRUE(opened) << opened.error().text();
        client_ = std::move(opened).value();
    }

    // Runs `command` with the argument value given as JSON text.
    CommandReply call(std::string command, std::string_view args_json) {
        return client_->call(std::move(command), shell::Json::parse(args_json));
    }

    // The reply in compact JSON form; an error, or an answer that did not come from one of the
    // commands, fails the test.
    std::string ok(std::string command, std::string_view args_json) {
        CommandReply reply = call(command, args_json);
        EXPECT_TRUE(reply.answered_by_command) << command << ": " << reply.text;
        EXPECT_TRUE(reply.ok) << command << " " << args_json << ": " << reply.text;
        return reply.text;
    }

    // The error text; a success, or an answer that did not come from one of the commands,
    // fails the test.
    std::string err(std::string command, std::string_view args_json) {
        CommandReply reply = call(command, args_json);
        EXPECT_TRUE(reply.answered_by_command) << command << ": " << reply.text;
        EXPECT_FALSE(reply.ok) << command << " " << args_json << ": " << reply.text;
        return reply.text;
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

    CommandClient& client() { return *client_; }
    DbState& state() { return client_->state(); }
    const std::string& db_path() const { return path_; }
    const TempFolder& folder() const { return folder_; }

    TempFolder folder_;
    std::string path_;
    std::unique_ptr<CommandClient> client_;
};

}  // namespace lq::app::testing
