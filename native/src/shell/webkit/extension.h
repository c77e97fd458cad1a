// An extension of the shell: named commands the page invokes as built-ins, and a start-up script.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/invocation.h"
#include "shell/webkit/page_dialogs.h"

typedef struct _GtkWindow GtkWindow;

namespace lq::shell::webkit {

// Where a dialog that a command shows belongs: over `window`, the window whose page invoked the
// command, and among `dialogs`, that page's open dialogs.
struct DialogPlace {
    GtkWindow* window;
    PageDialogs& dialogs;
};

// One command of an extension.
using ExtensionCommand = std::function<void(Invocation&, const DialogPlace&)>;

// Its commands are invoked as "plugin:" + name + "|" + command; its start-up script runs in every
// page of our origin after the manifest's scripts.
struct Extension {
    std::string name;
    std::string init_script;
    std::vector<std::pair<std::string, ExtensionCommand>> commands;
};

}  // namespace lq::shell::webkit
