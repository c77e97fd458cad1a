// The command host's line protocol, for tools and tests that need the real command layer without
// a window. Each request line is a JSON object {"cmd": NAME, "args": VALUE} with an optional
// "id"; each answer is one line {"id": ID, "ok": REPLY} or {"id": ID, "err": TEXT}, the id echoed
// (null when the request had none). Calls go through the command client, which routes them as
// the window routes the page's calls from window "main" on the local origin, so built-in names
// pass the permission check and the dialogs answer an error of their own. A line that nests
// arrays and objects deeper than the shell accepts of any invocation is refused unread, with the
// id unknown (null).
#pragma once

#include <string>
#include <string_view>

#include "lib/client/command_client.h"

namespace lq::app {

// The error that answers a line nesting deeper than the shell accepts of any invocation.
std::string too_deep_line_text();

class CommandHostSession {
public:
    explicit CommandHostSession(CommandClient& client) : client_(client) {}

    // The answer line (without its line break) to one request line.
    std::string answer_line(std::string_view request_line);

private:
    CommandClient& client_;
};

}  // namespace lq::app
