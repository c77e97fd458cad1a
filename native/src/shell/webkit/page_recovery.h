// Bringing the page back when its web process ends (a crash in the renderer, a kill by the
// out-of-memory killer): the web view would keep its last picture and take no click or key
// again. The page is loaded again instead, in a new web process, and starts as it does at
// start-up, from the stored data; every command has committed before it answered, so nothing
// is lost. What the ended page still waited for (a dialog it opened) is closed first, so that
// no answer meant for it is given to the new page. A page that ends again and again within a
// short time is not brought back in a loop: a message says that the program has to close, and
// the window closes once it is dismissed.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/core/restart_budget.h"

namespace lq::shell::webkit {

class PageRecovery {
public:
    // Watches `view`, whose page is `page_uri`. `page_ended` is called each time the page's
    // process has ended, before anything else happens. `give_up` is called once, with the
    // reason, when the page is not brought back any more; the message then names `display_name`.
    PageRecovery(WebKitWebView* view, std::string page_uri, std::string display_name,
                 std::function<void()> page_ended, std::function<void(std::string reason)> give_up);
    ~PageRecovery();
    PageRecovery(const PageRecovery&) = delete;
    PageRecovery& operator=(const PageRecovery&) = delete;

private:
    static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_message_response(GtkDialog* dialog, int response, gpointer self);
    static gboolean on_idle_reload(gpointer self);
    void show_closing_message();

    WebKitWebView* view_;  // cleared by GObject when the view goes
    std::string page_uri_;
    std::string display_name_;
    std::function<void()> page_ended_;
    std::function<void(std::string)> give_up_;
    RestartBudget budget_;
    bool given_up_ = false;
    guint reload_source_ = 0;
};

}  // namespace lq::shell::webkit
