// The page's files as compiled into the executable: "/index.html", "/css/styles.css", "/js/main.js".
#pragma once

#include "shell/core/embedded_pages.h"

namespace lq::shell {

EmbeddedPages embedded_page_table();

}  // namespace lq::shell
