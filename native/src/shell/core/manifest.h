// The application manifest: the values of the record, compiled into the executable, from which
// the shell creates the application.
#pragma once

#include "shell/core/embedded_pages.h"
#include "shell/core/generated_context.h"

namespace lq::shell {

// The complete manifest, carrying the embedded page table.
GeneratedContext build_generated_context(EmbeddedPages pages);

}  // namespace lq::shell
