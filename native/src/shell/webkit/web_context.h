// The web context of our window: persistent website data under the data folder, and the
// local origin "app://localhost" serving the embedded pages.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "shell/core/embedded_pages.h"
#include "shell/webkit/gobject_ptr.h"

namespace lq::shell::webkit {

// `data_dir` nullopt: website data is kept in memory only. `pages` must outlive the context.
GObjectPtr<WebKitWebContext> make_web_context(const std::optional<std::filesystem::path>& data_dir,
                                              const EmbeddedPages& pages, bool automation);

}  // namespace lq::shell::webkit
