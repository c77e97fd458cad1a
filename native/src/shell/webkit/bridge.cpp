#include "shell/webkit/bridge.h"

#include <memory>
#include <string_view>
#include <utility>

#include "shell/core/local_origin.h"
#include "shell/core/scripts.h"

namespace lq::shell::webkit {
namespace {

// One pending answer to the page. Whatever happens to the invocation, the page's promise is
// settled exactly once: an invocation dropped without an answer is rejected when this goes.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* json_context, std::string command)
        : reply_(webkit_script_message_reply_ref(reply)),
          json_context_(JSC_CONTEXT(g_object_ref(json_context))),
          command_(std::move(command)) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (!answered_) answer(false, Json("Command " + command_ + " was dropped without an answer"));
        webkit_script_message_reply_unref(reply_);
        g_object_unref(json_context_);
    }

    void answer(bool ok, const Json& value) {
        if (answered_) return;
        answered_ = true;
        if (!ok) {
            const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            webkit_script_message_reply_return_error_message(reply_, text.c_str());
            return;
        }
        const std::string json = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        JSCValue* result = jsc_value_new_from_json(json_context_, json.c_str());
        webkit_script_message_reply_return_value(reply_, result);
        g_object_unref(result);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* json_context_;
    std::string command_;
    bool answered_ = false;
};

Responder responder_for(const std::shared_ptr<PendingReply>& pending) {
    return Responder([pending](bool ok, Json value) { pending->answer(ok, value); });
}

}  // namespace

Bridge::Bridge(Router& router, std::string token, std::string window_label)
    : router_(router), token_(std::move(token)), window_label_(std::move(window_label)),
      json_context_(jsc_context_new()) {}

void Bridge::attach(WebKitUserContentManager* manager, WebKitWebView* view) {
    view_ = view;
    const std::string name(bridge_handler_name);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(), nullptr);
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
    static_cast<Bridge*>(self)->receive(message, reply);
    return TRUE;  // answered now or later through the pending reply
}

void Bridge::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
    // {"token": ..., "command": NAME, "args": VALUE}, as JSON text.
    Json envelope;
    if (jsc_value_is_string(message)) {
        char* text = jsc_value_to_string(message);
        envelope = Json::parse(text, nullptr, false);
        g_free(text);
    }
    std::string command;
    if (envelope.is_object() && envelope.contains("command") && envelope["command"].is_string()) {
        command = envelope["command"].get<std::string>();
    }
    auto pending = std::make_shared<PendingReply>(reply, json_context_.get(), command);
    if (command.empty() && !(envelope.is_object() && envelope.contains("command"))) {
        pending->answer(false, Json("invalid invocation: expected a command name and arguments"));
        return;
    }
    const bool sent_by_our_script = envelope.contains("token") && envelope["token"].is_string() &&
                                    envelope["token"].get_ref<const std::string&>() == token_;
    const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
    const CallerContext caller{window_label_, uri != nullptr && is_local_origin_uri(uri), sent_by_our_script};

    Json args = envelope.contains("args") ? std::move(envelope["args"]) : Json::object();
    router_.route(Invocation{std::move(command), Payload{std::move(args)}, responder_for(pending)}, caller);
}

}  // namespace lq::shell::webkit
