#include "lib/host/command_host_protocol.h"

#include <string>
#include <string_view>
#include <utility>

#include "json/value_writer.h"
#include "lib/commands/reply_text.h"
#include "shell/core/invocation.h"
#include "shell/core/invocation_json.h"

namespace lq::app {
namespace {

using shell::Json;

// {"id":ID,"ok":REPLY} or {"id":ID,"err":TEXT}; REPLY is JSON text already, written as it is.
void write_answer(json::Writer<std::string>& out, const Json& id, bool ok, std::string_view field_text) {
    out.raw("{\"id\":");
    json::write_value(out, id);
    if (ok) {
        out.raw(",\"ok\":");
        out.raw(field_text);
    } else {
        out.raw(",\"err\":");
        out.string(field_text);
    }
    out.raw("}");
}

std::string answer_text(const Json& id, bool ok, std::string_view field_text) {
    std::string line;
    json::Writer<std::string> out(line, json::InvalidUtf8::refuse);
    write_answer(out, id, ok, field_text);
    if (out.ok()) return line;
    // An id or an error text that is not valid UTF-8 cannot be written as it is: the line is an
    // error, its bad bytes replaced, that describes the fault.
    std::string unwritable;
    json::Writer<std::string> replacing(unwritable, json::InvalidUtf8::replace);
    write_answer(replacing, id, false, std::string(kUnwritableReplyText) + json::fault_text(*out.fault()));
    return unwritable;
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
