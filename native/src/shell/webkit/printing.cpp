#include "shell/webkit/printing.h"

#include <gtk/gtkunixprint.h>

namespace lq::shell::webkit {
namespace {

// Cancels the print dialog shown over `parent`, as its Cancel button would.
void cancel_print_dialog_over(GtkWindow* parent) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        auto* window = static_cast<GtkWindow*>(item->data);
        if (GTK_IS_PRINT_UNIX_DIALOG(window) && gtk_window_get_transient_for(window) == parent) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
    }
    g_list_free(windows);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
    auto& dialogs = *static_cast<PageDialogs*>(data);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    // The dialog runs until it is answered; should the page end meanwhile, it is cancelled.
    const PageDialogs::Id id = dialogs.opened([parent] { cancel_print_dialog_over(parent); });
    webkit_print_operation_run_dialog(operation, parent);
    dialogs.closed(id);
    return TRUE;
}

}  // namespace

void print_with_dialog(WebKitWebView* view, PageDialogs& dialogs) {
    g_signal_connect(view, "print", G_CALLBACK(on_print), &dialogs);
}

}  // namespace lq::shell::webkit
