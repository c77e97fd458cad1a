#include <cstdint>

#include "shell/core/manifest.h"

// The raw RGBA pixels of native/icons/window-icon.rgba (LQ_WINDOW_ICON_RGBA names the file).
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".globl lq_window_icon_rgba\n"
        "lq_window_icon_rgba:\n"
        ".incbin \"" LQ_WINDOW_ICON_RGBA "\"\n"
        ".globl lq_window_icon_rgba_end\n"
        "lq_window_icon_rgba_end:\n"
        ".byte 0\n"
        ".previous\n");

extern "C" const std::uint8_t lq_window_icon_rgba[];
extern "C" const std::uint8_t lq_window_icon_rgba_end[];

namespace lq::shell {

WindowIcon embedded_window_icon() {
    return {32, 32, {lq_window_icon_rgba, lq_window_icon_rgba_end}};
}

}  // namespace lq::shell
