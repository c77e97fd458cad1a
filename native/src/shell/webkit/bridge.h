// The channel between the page's `window.larkhollow` and the router: each message of the page
// becomes one invocation, whose answer resolves or rejects the page's promise.
//
// On the wire, both directions carry JSON text. The page sends {"token", "command", "args"} as a
// string; a reply resolves with the reply's JSON text as a string value (the bridge script parses
// it, so the page sees the members in the order they were written), and an error rejects with
// the error text encoded as a JSON string (the bridge script decodes it, so a text holding a NUL
// arrives whole). Every value handed back is made in the context of the message it answers.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "shell/core/router.h"

namespace lq::shell::webkit {

class Bridge {
public:
    // `token` is the per-run secret that only our injected script sends along.
    Bridge(Router& router, std::string token, std::string window_label);
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Registers the message handler on `manager`, whose messages all come from `view`.
    void attach(WebKitUserContentManager* manager, WebKitWebView* view);

    // The page's web process has ended: what the page still waits for is never answered, so
    // that nothing meant for it reaches the page that is loaded next.
    void page_ended();

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void receive(JSCValue* message, WebKitScriptMessageReply* reply);

    Router& router_;
    std::string token_;
    std::string window_label_;
    WebKitWebView* view_ = nullptr;
    // How many times the page's process has ended; each pending answer knows the count at its
    // message, and is given only while the count is the same.
    std::shared_ptr<std::uint64_t> pages_ended_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace lq::shell::webkit
