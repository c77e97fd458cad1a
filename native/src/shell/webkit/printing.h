// The page's window.print(): the web view's own print dialog, modal to the page's window, and
// among the page's open dialogs while it is shown. Every printed page keeps a white border of
// 1.5 cm on each side, on whatever paper the user picks in the dialog.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/webkit/page_dialogs.h"

namespace lq::shell::webkit {

// `dialogs` must outlive `view`.
void print_with_dialog(WebKitWebView* view, PageDialogs& dialogs);

}  // namespace lq::shell::webkit
