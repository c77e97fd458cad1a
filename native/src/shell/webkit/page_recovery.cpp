/*
 * Watches a web view's web-process-terminated signal. While a RestartBudget allows it, the page
 * URI is reloaded from an idle callback; once the budget refuses, give_up is called and an error
 * box is shown whose dismissal destroys the view's toplevel window. The view is held through a
 * GObject weak pointer, so the idle reload and the message response check view_ before using it.
 * The destructor removes any pending idle source and disconnects its handlers. given_up_ makes
 * later ends do nothing, and reload_source_ keeps at most one reload pending.
 */
#include "shell/webkit/page_recovery.h"

#include <chrono>
#include <utility>

#include "shell/webkit/message_box.h"

namespace lq::shell::webkit {
namespace {

// Three ends within a minute: the page is brought back after the first two, and the third
// closes the program.
constexpr std::size_t kEndsBeforeGivingUp = 3;
constexpr auto kWithin = std::chrono::seconds(60);

// Words the reason for the give-up message; any reason other than a crash or the memory limit
// reads as "was ended".
const char* described(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "ran out of memory";
        default:
            return "was ended";
    }
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, std::string page_uri, std::string display_name,
                           std::function<void()> page_ended, std::function<void(std::string)> give_up)
    : view_(view),
      page_uri_(std::move(page_uri)),
      display_name_(std::move(display_name)),
      page_ended_(std::move(page_ended)),
      give_up_(std::move(give_up)),
      budget_(kEndsBeforeGivingUp, kWithin) {
    // The weak pointer sets view_ to null when the view is finalized, which the checks of view_
    // below rely on.
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

PageRecovery::~PageRecovery() {
    // The idle source carries this as its data, so it is removed even when the view is already
    // gone.
    if (reload_source_ != 0) g_source_remove(reload_source_);
    if (view_ == nullptr) return;
    // Every handler connected with this as its data is removed, so on_terminated cannot run on a
    // destroyed PageRecovery.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void PageRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    // Once given up, later ends are ignored: give_up_ is not called again and no second message is
    // shown.
    if (self->given_up_) return;
    if (self->page_ended_) self->page_ended_();
    if (self->budget_.allow_after_end(RestartBudget::Clock::now())) {
        // Loaded once control is back in the main loop: a dialog that the ended page had open
        // (the print dialog runs a loop of its own) has closed by then.
        if (self->reload_source_ == 0) self->reload_source_ = g_idle_add(on_idle_reload, self);
        return;
    }
    self->given_up_ = true;
    // The reason reads, for example, "the page's web process ended 3 times within 60 s (the last
    // time it crashed)".
    self->give_up_(std::string("the page's web process ended ") + std::to_string(kEndsBeforeGivingUp) +
                   " times within " + std::to_string(kWithin.count()) + " s (the last time it " +
                   described(reason) + ")");
    self->show_closing_message();
}

gboolean PageRecovery::on_idle_reload(gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    // Cleared first so that a later end can schedule a new reload; returning G_SOURCE_REMOVE makes
    // the source run only once.
    self->reload_source_ = 0;
    if (self->view_ != nullptr) webkit_web_view_load_uri(self->view_, self->page_uri_.c_str());
    return G_SOURCE_REMOVE;
}

void PageRecovery::show_closing_message() {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    // When the view is not inside a window, the box gets no parent and stands as a window of its
    // own.
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    GtkWidget* dialog = new_message_box(parent, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, display_name_,
                                        display_name_ + " has to close.",
                                        "Its page stopped working again and again. Everything you saved is kept: "
                                        "start the program again to go on.");
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), this);
    gtk_widget_show_all(dialog);
}

void PageRecovery::on_message_response(GtkDialog* dialog, int, gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    // The box is destroyed first; the window is destroyed only if the view still exists and sits
    // in a toplevel.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (self->view_ == nullptr) return;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(self->view_));
    if (gtk_widget_is_toplevel(toplevel)) gtk_widget_destroy(toplevel);
}

}  // namespace lq::shell::webkit
