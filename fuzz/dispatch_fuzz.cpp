// Fuzzes routing, argument extraction and dispatch. Every input runs on a fresh in-memory
// database: a copy of one seeded with a few rows of known ids, each opened through the real
// start-up open and migrations (seeded_database.h), served by the command client, which routes
// as the window does. One input is up to eight lines, each a command name, a tab, and the
// argument payload (JSON when it parses, raw bytes otherwise); the commands run in order on the
// same database. Checks, besides the sanitizers:
//   - a known name is answered by its command itself; an unknown one never reaches a command,
//     and one outside the built-ins' "plugin:" names is answered "Command NAME not found";
//   - no command fails by an exception;
//   - no command leaves a transaction open.
// A `filePath` argument is pointed into a scratch folder of this process, so the fuzzer never
// touches other files; export and import can still meet each other there. The folder is made on
// the memory-backed /dev/shm where there is one, so that the export's writes and syncs stay off
// the disk. The three commands that store a PIN or security answers are left out: each computes a
// memory-hard password hash (about 20 MB of fresh memory), which slowed the run to a dozen inputs
// a second; their arguments are all of the text kind, which every other command exercises.
// Without them no settings row exists, so check_parent_pin and verify_security_answer (the one
// 32-bit integer argument) run without hashing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/client/command_client.h"
#include "lib/commands/command_table.h"
#include "lib/commands/db_state.h"
#include "seeded_database.h"
#include "shell/core/invocation.h"
#include "shell/core/router.h"
#include "support/temp_folder.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSeedRows =
    "INSERT INTO students (id, display_name, grade_range) VALUES ('s1', 'Ann', 'Unassigned');"
    "INSERT INTO subjects (id, name, is_published) VALUES ('sub1', 'Maths', 1);"
    "INSERT INTO cards (id, type, question, choices, accepted_answers, subject_id, student_id) "
    "VALUES ('c1', 'multiple_choice', 'Sky blue?', '[\"*True\",\"False\"]', '[\"True\"]', "
    "'sub1', 's1');"
    "INSERT INTO cards (id, type, question, choices, accepted_answers, subject_id, student_id) "
    "VALUES ('c2', 'text', '2+2?', '[]', '[\"4\"]', NULL, 's1');"
    "INSERT INTO attempts (student_id, card_id, submitted_answer, is_correct, attempt_number, "
    "attempted_at) VALUES ('s1', 'c1', 'Not tracked yet', 1, 1, '2026-01-02 03:04:05');";

// Where the scratch folder goes: memory-backed when the system has such a folder.
std::filesystem::path scratch_parent() {
    std::error_code ignored;
    const std::filesystem::path shared_memory = "/dev/shm";
    if (std::filesystem::is_directory(shared_memory, ignored) &&
        ::access(shared_memory.c_str(), W_OK | X_OK) == 0) {
        return shared_memory;
    }
    return std::filesystem::temp_directory_path();
}

// The scratch folder for backup files, made once per fuzzing process and removed at its end.
const lq::testing::TempFolder& scratch() {
    static const lq::testing::TempFolder folder("lq-dispatch-fuzz", scratch_parent());
    return folder;
}

const lq::fuzz::SeededDatabase& seeded_database() {
    static const lq::fuzz::SeededDatabase database = [] {
        auto created = lq::fuzz::SeededDatabase::create(kSeedRows);
        if (!created) {
            std::fprintf(stderr, "dispatch_fuzz: %s\n", created.error().c_str());
            abort();
        }
        return std::move(created).value();
    }();
    return database;
}

bool stores_a_secret(std::string_view name) {
    return name == "setup_pin" || name == "update_pin" || name == "update_security_questions";
}

struct Call {
    std::string name;
    lq::shell::Payload payload;
};

std::vector<Call> split_calls(std::string_view input) {
    std::vector<Call> calls;
    while (!input.empty() && calls.size() < 8) {
        std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        std::size_t tab = line.find('\t');
        std::string name(line.substr(0, tab));
        if (stores_a_secret(name)) continue;
        std::string_view rest = tab == std::string_view::npos ? "" : line.substr(tab + 1);
        Json args = Json::parse(rest.begin(), rest.end(), nullptr, false);
        if (args.is_discarded()) {
            calls.push_back({std::move(name),
                             lq::shell::RawBytes{std::vector<std::uint8_t>(rest.begin(), rest.end())}});
            continue;
        }
        if (args.is_object() && args.contains("filePath") && args["filePath"].is_string()) {
            args["filePath"] = scratch().file("backup.json");
        }
        calls.push_back({std::move(name), lq::shell::Payload(std::move(args))});
    }
    return calls;
}

bool in_transaction(lq::app::DbState& state) {
    auto open = state.with_lock([](lq::db::Connection& connection) -> lq::Expected<bool, std::string> {
        return connection.in_transaction();
    });
    return !open || *open;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<Call> calls =
        split_calls(std::string_view(reinterpret_cast<const char*>(data), size));

    auto opened = seeded_database().fresh_copy();
    if (!opened) {
        std::fprintf(stderr, "dispatch_fuzz: %s\n", opened.error().c_str());
        abort();
    }
    lq::app::CommandClient client(std::move(opened).value());

    for (Call& call : calls) {
        const bool known = lq::app::find_command(call.name) != nullptr;
        const lq::app::CommandReply reply = client.call(call.name, std::move(call.payload));
        if (known != reply.answered_by_command) __builtin_trap();
        if (!known && (reply.ok || (!call.name.starts_with(lq::shell::kBuiltinPrefix) &&
                                    reply.text != lq::shell::not_found_text(call.name)))) {
            __builtin_trap();
        }
        // The dispatcher's last-resort text for an exception that left a command body.
        if (known && !reply.ok && reply.text.rfind("command " + call.name + " failed", 0) == 0) {
            __builtin_trap();
        }
        if (in_transaction(client.state())) __builtin_trap();
    }
    return 0;
}
