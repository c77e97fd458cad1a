#include "shell/webkit/printing.h"

namespace lq::shell::webkit {
namespace {

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    return TRUE;
}

}  // namespace

void print_with_dialog(WebKitWebView* view) { g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr); }

}  // namespace lq::shell::webkit
