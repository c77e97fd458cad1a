#include "shell/webkit/bridge.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "json/value_writer.h"
#include "shell/core/invocation_json.h"
#include "shell/core/local_origin.h"
#include "shell/core/scripts.h"
#include "shell/webkit/gobject_ptr.h"

namespace lq::shell::webkit {
namespace {

// What the page receives of a text that is not valid UTF-8: the text with its bad bytes as U+FFFD.
constexpr json::InvalidUtf8 kToThePage = json::InvalidUtf8::replace;

// The JSON text of `value`, as the page receives it (by that rule).
std::string json_text(const Json& value) { return json::value_text_replacing_bad_utf8(value); }

// One pending answer to the page. Whatever happens to the invocation, the page's promise is
// settled exactly once: an invocation dropped without an answer is rejected when this goes.
// It keeps the message's script context alive, so that an answer given later (after a dialog)
// is still made in that context. A page whose process has ended since gets no answer at all.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string command,
                 std::shared_ptr<const std::uint64_t> pages_ended)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))),
          command_(std::move(command)),
          pages_ended_(std::move(pages_ended)),
          page_(*pages_ended_) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (!answered_) answer(false, Json("Command " + command_ + " was dropped without an answer"));
        webkit_script_message_reply_unref(reply_);
    }

    void answer(bool ok, const Json& value) {
        if (answered_) return;
        answered_ = true;
        if (page_has_ended()) return;
        if (!ok) {
            // Encoded, the text holds no NUL, which the error message would be cut at.
            std::string encoded;
            json::append_string(encoded, value.is_string() ? value.get_ref<const std::string&>() : json_text(value),
                                kToThePage);
            webkit_script_message_reply_return_error_message(reply_, encoded.c_str());
            return;
        }
        send_text(json_text(value));
    }

    // A reply already written as JSON text (valid UTF-8) goes to the page as it is.
    void answer_text(const std::string& text) {
        if (answered_) return;
        answered_ = true;
        if (page_has_ended()) return;
        send_text(text);
    }

private:
    bool page_has_ended() const { return *pages_ended_ != page_; }

    void send_text(const std::string& text) {
        // Read as UTF-8 of a known length: an ASCII text becomes a one-byte string at once,
        // without the UTF-16 copy that a C string goes through first.
        GBytes* bytes = g_bytes_new_static(text.data(), text.size());
        GObjectPtr<JSCValue> result(jsc_value_new_string_from_bytes(context_.get(), bytes));
        g_bytes_unref(bytes);
        webkit_script_message_reply_return_value(reply_, result.get());
    }

    WebKitScriptMessageReply* reply_;
    GObjectPtr<JSCContext> context_;
    std::string command_;
    std::shared_ptr<const std::uint64_t> pages_ended_;
    std::uint64_t page_;  // the count of ended pages when the message came
    bool answered_ = false;
};

Responder responder_for(const std::shared_ptr<PendingReply>& pending) {
    return Responder([pending](bool ok, Json value) { pending->answer(ok, value); },
                     [pending](std::string text) { pending->answer_text(text); }, kToThePage);
}

// The message's text as a whole, NULs included (the page sends a string).
std::string message_text(JSCValue* message) {
    if (!jsc_value_is_string(message)) return {};
    GBytes* bytes = jsc_value_to_string_as_bytes(message);
    if (bytes == nullptr) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
    g_bytes_unref(bytes);
    return text;
}

std::string too_deep_message_text() {
    return "invalid invocation: the message nests deeper than " + std::to_string(json::kNestingLimit) +
           " levels of arrays and objects";
}

}  // namespace

Bridge::Bridge(Router& router, std::string token, std::string window_label)
    : router_(router), token_(std::move(token)), window_label_(std::move(window_label)) {}

void Bridge::attach(WebKitUserContentManager* manager, WebKitWebView* view) {
    view_ = view;
    const std::string name(kBridgeHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(), nullptr);
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
}

void Bridge::page_ended() { ++*pages_ended_; }

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
    static_cast<Bridge*>(self)->receive(message, reply);
    return TRUE;  // answered now or later through the pending reply
}

void Bridge::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
    // {"token": ..., "command": NAME, "args": VALUE}, as JSON text.
    auto parsed = parse_invocation_json(message_text(message));
    Json envelope = parsed ? std::move(parsed).value() : Json();
    std::string command;
    if (envelope.is_object() && envelope.contains("command") && envelope["command"].is_string()) {
        command = envelope["command"].get<std::string>();
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), command, pages_ended_);
    if (!parsed && parsed.error() == InvocationJsonError::too_deep) {
        pending->answer(false, Json(too_deep_message_text()));
        return;
    }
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
