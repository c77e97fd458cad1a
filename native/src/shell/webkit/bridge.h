// The channel between the page's `window.larkhollow` and the router: each message of the page
// becomes one invocation, whose answer resolves or rejects the page's promise.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/core/router.h"
#include "shell/webkit/gobject_ptr.h"

namespace lq::shell::webkit {

class Bridge {
public:
    // `token` is the per-run secret that only our injected script sends along.
    Bridge(Router& router, std::string token, std::string window_label);
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Registers the message handler on `manager`, whose messages all come from `view`.
    void attach(WebKitUserContentManager* manager, WebKitWebView* view);

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void receive(JSCValue* message, WebKitScriptMessageReply* reply);

    Router& router_;
    std::string token_;
    std::string window_label_;
    WebKitWebView* view_ = nullptr;
    GObjectPtr<JSCContext> json_context_;
};

}  // namespace lq::shell::webkit
