#include "shell/webkit/printing.h"

#include <gtk/gtkunixprint.h>

#include "shell/webkit/gobject_ptr.h"

namespace lq::shell::webkit {
namespace {

// The white border of every printed page, on each side. The engine does not apply the style
// sheet's own page margin, and GTK gives each paper margins of its own (6.35 mm at the top of
// A4 and Letter), so the print operation's page setup carries it.
constexpr double kPageMarginMm = 15.0;

void set_page_margins(GtkPageSetup* setup) {
    gtk_page_setup_set_top_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, kPageMarginMm, GTK_UNIT_MM);
}

// The dialog starts from the operation's page setup (the default paper when it has none yet),
// with the margins.
void start_with_page_margins(WebKitPrintOperation* operation) {
    GtkPageSetup* current = webkit_print_operation_get_page_setup(operation);
    GObjectPtr<GtkPageSetup> setup(current != nullptr ? gtk_page_setup_copy(current) : gtk_page_setup_new());
    set_page_margins(setup.get());
    webkit_print_operation_set_page_setup(operation, setup.get());
}

// While the print dialog over `parent` runs: when it is answered with Print, its page setup gets
// the margins before the engine takes it. A paper picked in the dialog comes with that paper's
// own margins; its size and orientation, and every other choice made there, stay as they are.
class MarginsOnPrint {
public:
    explicit MarginsOnPrint(GtkWindow* parent)
        : parent_(parent),
          response_(g_signal_lookup("response", GTK_TYPE_DIALOG)),
          hook_(g_signal_add_emission_hook(response_, 0, on_response, this, nullptr)) {}
    ~MarginsOnPrint() { g_signal_remove_emission_hook(response_, hook_); }
    MarginsOnPrint(const MarginsOnPrint&) = delete;
    MarginsOnPrint& operator=(const MarginsOnPrint&) = delete;

private:
    // Called as any dialog's response is emitted, before the dialog's own handlers.
    static gboolean on_response(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        auto* self = static_cast<MarginsOnPrint*>(data);
        if (count < 2) return TRUE;
        auto* dialog = static_cast<GObject*>(g_value_get_object(&values[0]));
        if (!GTK_IS_PRINT_UNIX_DIALOG(dialog) || g_value_get_int(&values[1]) != GTK_RESPONSE_OK ||
            gtk_window_get_transient_for(GTK_WINDOW(dialog)) != self->parent_) {
            return TRUE;
        }
        GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog));
        if (setup != nullptr) set_page_margins(setup);
        return TRUE;  // stays installed until the dialog has run
    }

    GtkWindow* parent_;
    guint response_;
    gulong hook_;
};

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
    start_with_page_margins(operation);
    const MarginsOnPrint margins(parent);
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
