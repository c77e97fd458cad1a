// Keeps a web view on our local origin: every navigation elsewhere, and every new window, is refused.
#pragma once

#include <webkit2/webkit2.h>

namespace lq::shell::webkit {

void keep_on_local_origin(WebKitWebView* view);

}  // namespace lq::shell::webkit
