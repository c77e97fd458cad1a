// The WebKitGTK backend of our shell: builds the application from the manifest, creates its
// window on the GTK main loop, serves the embedded pages from the local origin and routes the
// page's invocations.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/expected.h"
#include "shell/core/app_handle.h"
#include "shell/core/invocation.h"
#include "shell/core/manifest.h"
#include "shell/core/router.h"

typedef struct _GtkWindow GtkWindow;

namespace lq::shell::webkit {

// One command of an extension; `parent` is the window whose page invoked it.
using ExtensionCommand = std::function<void(Invocation&, GtkWindow* parent)>;

// An extension: its commands, invoked as "plugin:" + name + "|" + command, and a start-up
// script run in every page of our origin after the manifest's scripts.
struct Extension {
    std::string name;
    std::string init_script;
    std::vector<std::pair<std::string, ExtensionCommand>> commands;
};

// Called once on the main thread, after the windows exist and before any invocation is served.
using SetupStep = std::function<void(AppHandle&)>;

// How a run of the application ended without an error.
struct RunEnd {
    // Set when a program already running held the data folder: this start handed over to it
    // (its window brought to the front, or a message shown) and made no window of its own. Says
    // which of the two was done.
    std::optional<std::string> handed_over;
};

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
