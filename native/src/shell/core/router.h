// The router: every invocation from the page goes through `Router::route`.
//  - Invocations that do not come from our own origin's top frame are refused.
//  - Names beginning with "plugin:" go to the permission check ("Command " + name +
//    " not allowed by ACL" when refused), then to the built-in handler registered under the name.
//  - Every other name goes to the application's command handler; when it does not handle the
//    name, the invocation is rejected with "Command " + name + " not found".
// Each invocation is answered exactly once: the router answers whatever a handler left unanswered.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/core/caller_context.h"
#include "shell/core/invocation.h"
#include "shell/core/permissions.h"
#include "shell/core/state_registry.h"

namespace lq::shell {

// The application's command handler: true when it knew the name (and answered).
using CommandHandler = std::function<bool(Invocation&, StateRegistry&)>;

// A built-in command. It may keep the responder (move it out) and answer later; otherwise the
// router rejects the invocation once the handler returns without having answered.
using BuiltinHandler = std::function<void(Invocation&, const CallerContext&)>;

class Router {
public:
    Router(ResolvedPermissions permissions, StateRegistry& states);

    void set_command_handler(CommandHandler handler);
    // Registers the handler of one full key ("plugin:dialog|open"). Returns false if taken.
    bool add_builtin(std::string key, BuiltinHandler handler);

    void route(Invocation invocation, const CallerContext& caller);

private:
    void route_builtin(Invocation& invocation, const CallerContext& caller);
    void route_command(Invocation& invocation);

    ResolvedPermissions permissions_;
    StateRegistry& states_;
    CommandHandler command_handler_;
    std::map<std::string, BuiltinHandler, std::less<>> builtins_;
};

// "Command " + name + " not found".
std::string not_found_text(std::string_view command);

// The answer of a built-in that the list allows but this shell does not provide.
std::string not_available_text(std::string_view command);

}  // namespace lq::shell
