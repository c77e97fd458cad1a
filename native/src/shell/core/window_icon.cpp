#include "shell/core/window_icon.h"

#include "shell/core/incbin.h"

// The raw RGBA pixels of native/icons/window-icon.rgba (LQ_WINDOW_ICON_RGBA names the file).
LQ_INCBIN(lq_window_icon_rgba, LQ_WINDOW_ICON_RGBA)

namespace lq::shell {

WindowIcon embedded_window_icon() {
    return {32, 32, {lq_window_icon_rgba, lq_window_icon_rgba_end}};
}

}  // namespace lq::shell
