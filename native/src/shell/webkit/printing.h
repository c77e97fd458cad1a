// The page's window.print(): the web view's own print dialog, modal to the page's window.
#pragma once

#include <webkit2/webkit2.h>

namespace lq::shell::webkit {

void print_with_dialog(WebKitWebView* view);

}  // namespace lq::shell::webkit
