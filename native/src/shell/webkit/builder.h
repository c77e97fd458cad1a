// The WebKitGTK backend of our shell, as the program starts it: builds the application from the
// manifest, creates its window on the GTK main loop, serves the embedded pages from the local
// origin and routes the page's invocations.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"
#include "shell/core/app_handle.h"
#include "shell/core/generated_context.h"
#include "shell/core/router.h"
#include "shell/webkit/extension.h"
#include "shell/webkit/run_end.h"

namespace lq::shell::webkit {

class Builder {
public:
    Builder& extension(Extension extension);
    Builder& setup(SetupStep step);
    Builder& command_handler(CommandHandler handler);
    // Test-only builds: lets WebKitWebDriver drive the window.
    Builder& allow_automation(bool allowed);

    // Builds the application and runs the event loop until the window is closed, unless another
    // process already runs on the same data folder. Returns the shell's error when it cannot be
    // built or run.
    Expected<RunEnd, std::string> run(GeneratedContext context);

private:
    std::vector<Extension> extensions_;
    SetupStep setup_;
    CommandHandler command_handler_;
    bool automation_ = false;
};

}  // namespace lq::shell::webkit
