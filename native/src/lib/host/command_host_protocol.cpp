#include "lib/host/command_host_protocol.h"

#include <string>
#include <utility>

#include "shell/core/invocation.h"
#include "shell/core/invocation_json.h"

namespace lq::app {
namespace {

using shell::Json;

std::string answer_text(const Json& id, bool ok, std::string_view field_text) {
    try {
        if (ok) {
            // The reply is JSON text already; written compactly, the line is the id and it.
            return "{\"id\":" + id.dump() + ",\"ok\":" + std::string(field_text) + "}";
        }
        Json line = Json::object();
        line["id"] = id;
        line["err"] = std::string(field_text);
        return line.dump();
    } catch (const Json::exception& error) {
        // An error text that is not valid UTF-8 cannot be written as JSON.
        Json failure = Json::object();
        failure["id"] = id;
        failure["err"] = std::string(kUnwritableReplyText) + error.what();
        return failure.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

std::string too_deep_line_text() {
    return "the line nests deeper than " + std::to_string(shell::max_invocation_nesting) +
           " levels of arrays and objects";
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
    const Json id = request.contains("id") ? request["id"] : Json();
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
        return answer_text(id, false, "the line has no \"cmd\" text");
    }
    // Calling without arguments sends an empty object, as the page's invoke does.
    Json args = request.contains("args") ? request["args"] : Json::object();

    const CommandReply reply = client_.call(cmd->get<std::string>(), std::move(args));
    return answer_text(id, reply.ok, reply.text);
}

}  // namespace lq::app
