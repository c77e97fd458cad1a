// The program's own message boxes (not the page's dialogs): a headline with an explanation
// below it, titled with the program's name.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace lq::shell::webkit {

// A modal message box over `parent` (or a window of its own when that is null) that goes with
// its parent, with `buttons`; the caller shows it and destroys it.
GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& title,
                           const std::string& headline, const char* explanation);

}  // namespace lq::shell::webkit
