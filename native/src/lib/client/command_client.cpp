/*
 * Runs commands without a window, through the same router and dispatch_command as the application,
 * with permissions checked as for the main window's page. The client owns its own state registry
 * holding a DbState. Each call installs a pointer to its reply's answered_by_command flag, routes
 * the invocation, then turns whichever answer arrived into a CommandReply's text.
 */
#include "lib/client/command_client.h"

#include <optional>
#include <utility>

#include "json/value_writer.h"
#include "lib/commands/dispatch.h"
#include "lib/commands/reply_text.h"
#include "shell/core/caller_context.h"
#include "shell/core/dialog_commands.h"
#include "shell/core/permissions.h"

namespace lq::app {
namespace {

using shell::Json;

// Every call is made as if the page of window "main" on the local origin had made it.
const shell::CallerContext kMainWindowPage{"main", true, true};

}  // namespace

// An ok reply's text is JSON and is parsed; a failed reply's text becomes a JSON string value.
Json CommandReply::json() const { return ok ? Json::parse(text) : Json(text); }

std::string dialog_unavailable_text(std::string_view command) {
    return "Command " + std::string(command) + " cannot show a dialog in the command host";
}

Expected<std::unique_ptr<CommandClient>, OpenDatabaseFailure> CommandClient::open(const std::string& path) {
    auto connection = open_database(path);
    if (!connection) return unexpected(std::move(connection).error());
    return std::make_unique<CommandClient>(std::move(connection).value());
}

CommandClient::CommandClient(db::Connection connection)
    : router_(shell::resolved_permission_list(), states_) {
    // state_ is a non-owning pointer; the DbState itself belongs to states_ after manage.
    auto state = std::make_unique<DbState>(std::move(connection));
    state_ = state.get();
    states_.manage(std::move(state));

    // Marks the current call as answered by a command only when dispatch handled it and the
    // responder was answered. With no call in progress the pointer is null and nothing is
    // recorded.
    router_.set_command_handler([this](shell::Invocation& invocation, shell::StateRegistry& states) {
        const bool handled = dispatch_command(invocation, states) == Handled::yes;
        if (current_call_answered_by_command_ != nullptr) {
            *current_call_answered_by_command_ = handled && invocation.responder.answered();
        }
        return handled;
    });
    // Each dialog command is answered by a rejection such as "Command X cannot show a dialog in
    // the command host".
    for (std::string_view command : shell::kDialogCommands) {
        router_.add_builtin(shell::dialog_command_key(command), [](shell::Invocation& invocation, const shell::CallerContext&) {
            invocation.responder.reject(dialog_unavailable_text(invocation.command));
        });
    }
}

CommandReply CommandClient::call(std::string command, Json args) {
    return call(std::move(command), shell::Payload(std::move(args)));
}

CommandReply CommandClient::call(std::string command, shell::Payload payload) {
    CommandReply reply;
    // A call made from inside another one's answer keeps its own record.
    bool* const outer = std::exchange(current_call_answered_by_command_, &reply.answered_by_command);
    std::optional<std::pair<bool, Json>> answer;
    std::optional<std::string> reply_text;
    router_.route(shell::Invocation{std::move(command), std::move(payload),
                                    shell::Responder(
                                        [&answer](bool ok, Json value) {
                                            answer.emplace(ok, std::move(value));
                                        },
                                        [&reply_text](std::string text) {
                                            reply_text.emplace(std::move(text));
                                        })},
                  kMainWindowPage);
    // Restores the outer call's pointer, so a nested call cannot overwrite the outer call's flag.
    current_call_answered_by_command_ = outer;

    // Raw reply text wins over any value answer.
    if (reply_text) {
        // The command layer wrote the reply's JSON text itself: it is passed on as it is.
        reply.text = std::move(*reply_text);
        reply.ok = true;
        return reply;
    }
    // Nothing answered during the route: the reply stays not ok, with kNoAnswerText.
    if (!answer) {
        reply.text = kNoAnswerText;
        return reply;
    }
    auto& [ok, value] = *answer;
    if (!ok) {
        // The responder rejects with a text only.
        reply.text = value.is_string() ? value.get<std::string>()
                                       : json::value_text_replacing_bad_utf8(value);
        return reply;
    }
    // A text that is not valid UTF-8 (a built-in's value) cannot be written as JSON.
    auto text = json::value_text(value, json::InvalidUtf8::refuse);
    if (!text) {
        // The reply stays not ok and carries the unwritable prefix plus the fault text, e.g.
        // "...invalid UTF-8 byte at index 1: 0xFF".
        reply.text = std::string(kUnwritableReplyText) + json::fault_text(text.error());
        return reply;
    }
    reply.text = std::move(*text);
    reply.ok = true;
    return reply;
}

}  // namespace lq::app
