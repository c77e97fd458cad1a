// The window's own widgets in the page's colour scheme. The drop-down lists that the engine
// opens for the page's <select> elements, and the native file and message dialogs, are GTK
// widgets drawn from GTK's theme, which knows nothing of the page's look: while the page's body
// is in the dark colour scheme (CSS color-scheme), GTK is asked for the dark variant of its
// theme, and for the light one again when the page turns light.
#pragma once

#include <webkit2/webkit2.h>

namespace lq::shell::webkit {

// The start-up script that tells the native side the page's colour scheme, at load and at each
// change of the root's or the body's classes or style.
const char* color_scheme_script();

// Receives what that script tells from `view`'s pages (on our own origin only) and sets the
// GTK theme's variant of `view`'s widgets accordingly.
void follow_page_color_scheme(WebKitUserContentManager* manager, WebKitWebView* view);

}  // namespace lq::shell::webkit
