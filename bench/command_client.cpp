/*
 * Runs commands through the application's dispatcher inside this process. open builds the database
 * state and hands its ownership to the registry; call feeds one invocation to dispatch_command and
 * turns the responder's answer into text or an error.
 */
#include "command_client.h"

#include <optional>
#include <utility>

#include "lib/dispatch.h"
#include "lib/open_database.h"
#include "shell/core/invocation.h"

namespace lq::bench {

Expected<std::unique_ptr<CommandClient>, std::string> CommandClient::open(const std::string& db_path) {
    auto opened = app::open_database(db_path);
    if (!opened) return unexpected(opened.error().text());
    std::unique_ptr<CommandClient> client(new CommandClient());
    auto state = std::make_unique<app::DbState>(std::move(opened).value());
    // The raw pointer is taken before ownership moves into states_, which keeps the state alive as
    // long as the client.
    client->state_ = state.get();
    client->states_.manage(std::move(state));
    return client;
}

Expected<std::string, std::string> CommandClient::call(const std::string& command, const Json& args) {
    bool ok = false;
    // Stays as set if the dispatcher handles the command without answering; ok then stays false,
    // so the call fails with "not answered".
    Json reply = "not answered";
    std::optional<std::string> reply_text;
    shell::Invocation invocation{command, shell::Payload(args),
                                 shell::Responder(
                                     [&](bool answer_ok, Json value) {
                                         ok = answer_ok;
                                         reply = std::move(value);
                                     },
                                     [&](std::string text) { reply_text = std::move(text); })};
    if (app::dispatch_command(invocation, states_) == app::Handled::no) {
        return unexpected("Command " + command + " not found");
    }
    // Ready text, when the responder sent any, wins over the JSON value. A string error comes back
    // bare, and any other error value as its JSON text.
    if (reply_text) return std::move(*reply_text);
    if (!ok) return unexpected(reply.is_string() ? reply.get<std::string>() : reply.dump());
    return reply.dump();
}

}  // namespace lq::bench
