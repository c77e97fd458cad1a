// The command host's line protocol, for tools and tests that need the real command layer without
// a window. Each request line is a JSON object {"cmd": NAME, "args": VALUE} with an optional
// "id"; each answer is one line {"id": ID, "ok": REPLY} or {"id": ID, "err": TEXT}, the id echoed
// (null when the request had none). Calls go through the shell's router as from window "main" on
// the local origin, so built-in names pass the permission check; the dialogs, which the host
// cannot show, answer an error of their own. A line that nests arrays and objects deeper than
// the shell accepts of any invocation is refused unread, with the id unknown (null).
#pragma once

#include <string>
#include <string_view>

#include "shell/core/router.h"
#include "shell/core/state_registry.h"

namespace lq::app {

// The error that answers a line nesting deeper than the shell accepts of any invocation.
std::string too_deep_line_text();

// The error the dialog built-ins answer in the command host.
std::string dialog_unavailable_text(std::string_view command);

// Routes the application's commands to dispatch_command and registers the dialog built-ins.
void wire_command_host_router(shell::Router& router);

class CommandHostSession {
public:
    explicit CommandHostSession(shell::Router& router) : router_(router) {}

    // The answer line (without its line break) to one request line.
    std::string answer_line(std::string_view request_line);

private:
    shell::Router& router_;
};

}  // namespace lq::app
