// How the shell creates one window of the manifest.
#pragma once

#include <string>

namespace lq::shell {

struct WindowConfig {
    std::string label;
    std::string page;  // a page of the local origin
    std::string title;
    int width = 0;     // logical pixels, the size the window returns to when restored
    int height = 0;
    bool maximized = false;
    bool resizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool center = false;
    bool fullscreen = false;
    bool transparent = false;  // kept because the manifest lists it; nothing reads it
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool incognito = false;    // kept because the manifest lists it; the web view always keeps its storage
    bool scripts_disabled = false;
};

}  // namespace lq::shell
