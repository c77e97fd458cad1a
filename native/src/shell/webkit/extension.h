// An extension of the shell: named commands the page invokes as built-ins, and a start-up script.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/invocation.h"

typedef struct _GtkWindow GtkWindow;

namespace lq::shell::webkit {

// One command of an extension; `parent` is the window whose page invoked it.
using ExtensionCommand = std::function<void(Invocation&, GtkWindow* parent)>;

// Its commands are invoked as "plugin:" + name + "|" + command; its start-up script runs in every
// page of our origin after the manifest's scripts.
struct Extension {
    std::string name;
    std::string init_script;
    std::vector<std::pair<std::string, ExtensionCommand>> commands;
};

}  // namespace lq::shell::webkit
