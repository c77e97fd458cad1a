/*
 * Turns one request line into one answer line: it parses the line with the shell's nesting limit,
 * checks that it is an object with a text "cmd", and routes it through the router as the page of
 * window "main" on the local origin. For each call, a Responder fills one of two locals in
 * answer_line: a value with an ok flag, or a reply already written as JSON text.
 * wire_command_host_router must run on the router first, so that application commands reach
 * dispatch_command and the dialog names reject.
 */
#include "lib/command_host_protocol.h"

#include <optional>
#include <string>
#include <utility>

#include "lib/dispatch.h"
#include "shell/core/caller.h"
#include "shell/core/invocation.h"
#include "shell/core/invocation_json.h"

namespace lq::app {
namespace {

using shell::Json;

constexpr const char* kDialogCommands[] = {
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:dialog|message",
};

// The host answers as if the page of window "main" on the local origin had called.
const shell::CallerContext kMainWindowPage{"main", true, true};

// The member name is chosen by `ok`, so one path writes both replies and errors.
std::string answer_text(const Json& id, bool ok, Json value) {
    Json line = Json::object();
    line["id"] = id;
    line[ok ? "ok" : "err"] = std::move(value);
    // dump throws when a string in the value is not valid UTF-8; the fallback line drops the value
    // and sends the library's error text instead.
    try {
        return line.dump();
    } catch (const Json::exception& error) {
        // A stored text that is not valid UTF-8 cannot be written as JSON.
        Json failure = Json::object();
        failure["id"] = id;
        failure["err"] = std::string("the reply cannot be written as JSON: ") + error.what();
        return failure.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// The same bytes as answer_text(id, true, reply) for the reply that `reply_text` holds: the
// command layer's text goes into the line as it is.
std::string ok_line_text(const Json& id, const std::string& reply_text) {
    // The command layer's reply is already JSON text, so it is spliced in without being parsed
    // again; only the id is dumped. For id 7 and reply text [1,2], the line is
    // {"id":7,"ok":[1,2]}.
    std::string line = "{\"id\":";
    line += id.dump();
    line += ",\"ok\":";
    line += reply_text;
    line += '}';
    return line;
}

}  // namespace

std::string too_deep_line_text() {
    return "the line nests deeper than " + std::to_string(shell::max_invocation_nesting) +
           " levels of arrays and objects";
}

std::string dialog_unavailable_text(std::string_view command) {
    return "Command " + std::string(command) + " cannot show a dialog in the command host";
}

void wire_command_host_router(shell::Router& router) {
    router.set_command_handler([](shell::Invocation& invocation, shell::StateRegistry& states) {
        return dispatch_command(invocation, states) == Handled::yes;
    });
    // Each dialog name gets a built-in that rejects at once with the command's name, so a call
    // that would open a dialog gets an error answer.
    for (const char* command : kDialogCommands) {
        router.add_builtin(command, [](shell::Invocation& invocation, const shell::CallerContext&) {
            invocation.responder.reject(dialog_unavailable_text(invocation.command));
        });
    }
}

std::string CommandHostSession::answer_line(std::string_view request_line) {
    const Json null_id;
    auto parsed = shell::parse_invocation_json(request_line);
    if (!parsed) {
        return answer_text(null_id, false,
                           parsed.error() == shell::InvocationJsonError::too_deep ? too_deep_line_text()
                                                                                  : "the line is not valid JSON");
    }
    Json request = std::move(parsed).value();
    if (!request.is_object()) {
        return answer_text(null_id, false, "the line is not a JSON object");
    }
    // contains is checked first because operator[] on this non-const object would insert a null
    // "id" member; any JSON value given as the id is echoed as it is.
    const Json id = request.contains("id") ? request["id"] : Json();
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
        return answer_text(id, false, "the line has no \"cmd\" text");
    }
    // Calling without arguments sends an empty object, as the page's invoke does.
    Json args = request.contains("args") ? request["args"] : Json::object();

    // The responder writes into these locals, and they are read right after route returns, so only
    // an answer given during route is seen.
    std::optional<std::pair<bool, Json>> answer;
    std::optional<std::string> reply_text;
    shell::Invocation invocation{
        cmd->get<std::string>(),
        shell::Payload(std::move(args)),
        shell::Responder([&answer](bool ok, Json value) { answer.emplace(ok, std::move(value)); },
                         [&reply_text](std::string text) { reply_text.emplace(std::move(text)); }),
    };
    router_.route(std::move(invocation), kMainWindowPage);
    // The pre-written text takes precedence over a parsed answer; with neither, the call is
    // reported as unanswered, with its id kept.
    if (reply_text) return ok_line_text(id, *reply_text);
    if (!answer) {
        return answer_text(id, false, "the command gave no answer");
    }
    return answer_text(id, answer->first, std::move(answer->second));
}

}  // namespace lq::app
