// The command layer in-process, without a window: one database opened as start-up opens it, its
// DbState registered, and every call routed through the shell's router exactly as the window
// routes the calls of the page of window "main" on the local origin (built-in names through the
// permission check). The dialogs, which nothing here can show, answer an error of their own.
// The command host, the command and fault tests, the benchmark and the fuzz targets all call
// the commands through this one client.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "db/connection.h"
#include "lib/commands/db_state.h"
#include "lib/commands/open_database.h"
#include "shell/core/invocation.h"
#include "shell/core/router.h"
#include "shell/core/state_registry.h"

namespace lq::app {

// How one call ended.
struct CommandReply {
    bool ok = false;
    // ok: the reply as compact JSON text; otherwise the error text the page would receive.
    std::string text;
    // True when one of the application's commands took the call and answered it itself; false
    // when the router answered for it (an unknown or refused name, a built-in, a command that
    // gave no answer).
    bool answered_by_command = false;

    // The reply parsed (ok), or the error text as a JSON string.
    shell::Json json() const;
};

// The error a dialog built-in answers, since no dialog can be shown here.
std::string dialog_unavailable_text(std::string_view command);

// The error of a call that nothing answered.
inline constexpr std::string_view kNoAnswerText = "the command gave no answer";

class CommandClient {
public:
    // Opens `path` with open_database (connection settings, then the migrations).
    static Expected<std::unique_ptr<CommandClient>, OpenDatabaseFailure> open(const std::string& path);

    // Serves the commands on a connection the caller opened (open_database on a path of its own
    // choice, such as an in-memory copy).
    explicit CommandClient(db::Connection connection);

    CommandClient(const CommandClient&) = delete;
    CommandClient& operator=(const CommandClient&) = delete;

    // Calls `command` with JSON arguments, as the page's invoke does.
    CommandReply call(std::string command, shell::Json args = shell::Json::object());
    // Calls `command` with any payload (raw bytes, which the page never sends).
    CommandReply call(std::string command, shell::Payload payload);

    // The shared state the commands run on (its lock guards the connection).
    DbState& state() { return *state_; }
    // The registry holding it, for code that drives dispatch_command itself.
    shell::StateRegistry& states() { return states_; }

private:
    shell::StateRegistry states_;
    DbState* state_ = nullptr;
    shell::Router router_;
    // Where the router's command handler records, during a call, whether a command answered.
    bool* current_call_answered_by_command_ = nullptr;
};

}  // namespace lq::app
