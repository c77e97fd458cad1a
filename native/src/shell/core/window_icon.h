// The window icon: its picture, and the one compiled into the executable.
#pragma once

#include <cstdint>
#include <span>

namespace lq::shell {

// 32-bit RGBA pixels, rows top to bottom.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

// The window icon compiled into the executable (32 by 32, 4,096 bytes).
WindowIcon embedded_window_icon();

}  // namespace lq::shell
