#include "lib/host/command_host_protocol.h"

#include <optional>
#include <string>
#include <utility>

#include "json/value_writer.h"
#include "lib/commands/reply_text.h"
#include "shell/core/invocation.h"
#include "shell/core/invocation_json.h"

namespace lq::app {
namespace {

using shell::Json;

// The error line of a line that cannot be written as JSON (an id or an error text that is not
// valid UTF-8): its bad bytes replaced, the fault described.
std::string unwritable_line(const Json& id, const json::Utf8Fault& fault) {
    std::string line = "{\"id\":" + *json::value_text(id, json::InvalidUtf8::replace) + ",\"err\":";
    json::append_string(line, std::string(kUnwritableReplyText) + json::fault_text(fault),
                        json::InvalidUtf8::replace);
    return line + "}";
}

std::string answer_text(const Json& id, bool ok, std::string_view field_text) {
    auto id_text = json::value_text(id, json::InvalidUtf8::refuse);
    if (!id_text) return unwritable_line(id, id_text.error());
    std::string line = "{\"id\":" + *id_text;
    if (ok) {
        // The reply is JSON text already; written compactly, the line is the id and it.
        return line + ",\"ok\":" + std::string(field_text) + "}";
    }
    line += ",\"err\":";
    if (auto fault = json::append_string(line, field_text, json::InvalidUtf8::refuse)) {
        return unwritable_line(id, *fault);
    }
    return line + "}";
}

}  // namespace

std::string too_deep_line_text() {
    return "the line nests deeper than " + std::to_string(json::kNestingLimit) +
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
