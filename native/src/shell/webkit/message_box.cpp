/*
 * Wraps GTK's message dialog so that the headline becomes its primary text and the explanation its
 * secondary text, under the given window title.
 */
#include "shell/webkit/message_box.h"

namespace lq::shell::webkit {

GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& title,
                           const std::string& headline, const char* explanation) {
    // Passing each text through "%s" keeps any percent sign in it from being read as a format
    // directive.
    GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            type, buttons, "%s", headline.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", explanation);
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    return box;
}

}  // namespace lq::shell::webkit
