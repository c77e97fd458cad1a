// The window's icon at every size the package has: the manifest's 32-pixel picture and the same
// picture at 16, 24, 48, 64, 128 and 256 pixels, so that a desktop picks the size it shows
// instead of scaling one up or down.
#pragma once

#include <gtk/gtk.h>

#include "shell/core/window_icon.h"

namespace lq::shell::webkit {

void set_window_icons(GtkWindow* window, const WindowIcon& manifest_icon);

}  // namespace lq::shell::webkit
