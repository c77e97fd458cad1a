#include "shell/core/router.h"

#include <utility>

namespace lq::shell {

std::string not_found_text(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

std::string not_available_text(std::string_view command) {
    return "Command " + std::string(command) + " is not available in this application";
}

Router::Router(ResolvedPermissions permissions, StateRegistry& states)
    : permissions_(std::move(permissions)), states_(states) {}

void Router::set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }

bool Router::add_builtin(std::string key, BuiltinHandler handler) {
    return builtins_.try_emplace(std::move(key), std::move(handler)).second;
}

void Router::route(Invocation invocation, const CallerContext& caller) {
    // Only our own page, through the script in the top frame of a web view, may invoke anything.
    if (!caller.local_origin || !caller.from_our_script) {
        invocation.responder.reject(not_allowed_text(invocation.command));
        return;
    }
    if (invocation.command.starts_with(kBuiltinPrefix)) {
        route_builtin(invocation, caller);
    } else {
        route_command(invocation);
    }
}

void Router::route_builtin(Invocation& invocation, const CallerContext& caller) {
    if (!is_allowed(permissions_, invocation.command, caller)) {
        invocation.responder.reject(not_allowed_text(invocation.command));
        return;
    }
    auto found = builtins_.find(invocation.command);
    if (found == builtins_.end()) {
        invocation.responder.reject(not_available_text(invocation.command));
        return;
    }
    found->second(invocation, caller);
    // A handler that kept the responder answers later; one that neither kept nor answered it
    // must not leave the page waiting. (A moved-from responder counts as answered.)
    if (!invocation.responder.answered()) invocation.responder.reject(not_available_text(invocation.command));
}

void Router::route_command(Invocation& invocation) {
    if (!command_handler_ || !command_handler_(invocation, states_)) {
        invocation.responder.reject(not_found_text(invocation.command));
        return;
    }
    if (!invocation.responder.answered()) {
        invocation.responder.reject("Command " + invocation.command + " gave no answer");
    }
}

}  // namespace lq::shell
