#include "shell/core/window_icon.h"

#include "shell/core/incbin.h"

// The raw RGBA pixels of native/icons/window-icon.rgba (LQ_WINDOW_ICON_RGBA names the file), and
// the package's PNG files of the other sizes (in LQ_ICON_DIR).
LQ_INCBIN(lq_window_icon_rgba, LQ_WINDOW_ICON_RGBA)
LQ_INCBIN(lq_window_icon_16, LQ_ICON_DIR "/16x16.png")
LQ_INCBIN(lq_window_icon_24, LQ_ICON_DIR "/24x24.png")
LQ_INCBIN(lq_window_icon_48, LQ_ICON_DIR "/48x48.png")
LQ_INCBIN(lq_window_icon_64, LQ_ICON_DIR "/64x64.png")
LQ_INCBIN(lq_window_icon_128, LQ_ICON_DIR "/128x128.png")
LQ_INCBIN(lq_window_icon_256, LQ_ICON_DIR "/128x128@2x.png")

namespace lq::shell {

WindowIcon embedded_window_icon() {
    return {32, 32, {lq_window_icon_rgba, lq_window_icon_rgba_end}};
}

std::vector<EncodedWindowIcon> embedded_window_icon_sizes() {
    return {
        {16, {lq_window_icon_16, lq_window_icon_16_end}},
        {24, {lq_window_icon_24, lq_window_icon_24_end}},
        {48, {lq_window_icon_48, lq_window_icon_48_end}},
        {64, {lq_window_icon_64, lq_window_icon_64_end}},
        {128, {lq_window_icon_128, lq_window_icon_128_end}},
        {256, {lq_window_icon_256, lq_window_icon_256_end}},
    };
}

}  // namespace lq::shell
