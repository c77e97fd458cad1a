// Helpers shared by the fault tests: a scratch folder, the command client with the tests' checks
// around it, and byte-level file helpers.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/connection.h"
#include "db/sql_trace.h"
#include "lib/client/command_client.h"
#include "support/temp_folder.h"

namespace lq::faults {

using Json = nlohmann::ordered_json;

using testing::TempFolder;

// One command's answer: ok with the reply value, or not ok with the error text.
struct Reply {
    bool ok = false;
    Json value;
};

// The command client on `db_path` (opened as start-up opens it; a failure fails the test),
// answering commands as the page would see them. Every call must be answered by one of the
// commands itself.
class TestClient {
public:
    explicit TestClient(const std::string& db_path);

    Reply call(const std::string& command, Json args = Json::object());

    // Calls a command that must succeed and returns its reply (fails the test otherwise).
    Json must(const std::string& command, Json args = Json::object());

    // Runs `sql` on the shared connection under the lock and returns each row's columns joined
    // by '|', rows joined by '\n' (NULL as "NULL").
    std::string query(const std::string& sql);

    bool in_transaction();

    // Starts recording the text of every statement the shared connection runs from now on.
    std::unique_ptr<testing::SqlTrace> trace_statements();

private:
    std::unique_ptr<app::CommandClient> client_;
};

// Sets a PIN and adds one student, subject, card and attempt through the commands; returns the
// student's id.
std::string seed_small_data(TestClient& client);

// Adds `cards` text cards to `student` in one statement, each with a question of
// `question_length` characters (about that many bytes of backup a card).
void add_bulk_cards(TestClient& client, const std::string& student, int cards, int question_length = 900);

// Every row of the four backed-up tables plus the settings row, in a fixed order.
std::string table_snapshot(TestClient& client);

// What a child process sent back before it ended, or why nothing came.
struct ChildOutcome {
    bool ended = false;   // false: still running at the deadline, and killed then
    int status = 0;       // as waitpid reports it
    std::string text;     // everything the child wrote to its pipe
    // The text when the child ended normally with status 0, else a description of what happened.
    std::string text_or_failure() const;
};

// Runs `work` in a forked child, which sends the text it returns back through a pipe and ends
// with status 0. Waits until the child ends; one still running after `deadline` is killed.
ChildOutcome run_in_child(const std::function<std::string()>& work,
                          std::chrono::seconds deadline = std::chrono::seconds(60));

// The user nobody, whom the permission tests become: root passes every permission check.
inline constexpr int kNobody = 65534;

// Runs as user `uid` (and group `uid`) from here on, with no supplementary groups; nothing
// changes when `uid` is -1. False when that is refused. For a child process only.
bool become(int uid);

// A reply as one text: "ok:" or "err:" followed by the value (strings without their quotes).
std::string reply_text(const Reply& reply);

// The names of everything in `folder`.
std::set<std::string> names_in(const std::filesystem::path& folder);

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, std::string_view bytes);

}  // namespace lq::faults
