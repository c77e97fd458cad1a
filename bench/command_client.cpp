#include "command_client.h"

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
    client->state_ = state.get();
    client->states_.manage(std::move(state));
    return client;
}

Expected<std::string, std::string> CommandClient::call(const std::string& command, const Json& args) {
    bool ok = false;
    std::string text = "not answered";
    shell::Invocation invocation{command, shell::Payload(args),
                                 shell::Responder([&](bool answer_ok, Json value) {
                                     ok = answer_ok;
                                     text = answer_ok ? value.dump()
                                                      : value.get<std::string>();
                                 })};
    if (app::dispatch_command(invocation, states_) == app::Handled::no) {
        return unexpected("Command " + command + " not found");
    }
    if (!ok) return unexpected(std::move(text));
    return text;
}

}  // namespace lq::bench
