// The window icon: its picture, and the one compiled into the executable.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lq::shell {

// 32-bit RGBA pixels, rows top to bottom.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

// The window icon compiled into the executable (32 by 32, 4,096 bytes).
WindowIcon embedded_window_icon();

// One more size of the same picture, as the package's PNG file of that size.
struct EncodedWindowIcon {
    int size = 0;  // pixels square
    std::span<const std::uint8_t> png;
};

// The picture at the package's other sizes (16, 24, 48, 64, 128 and 256 pixels), compiled into
// the executable, so that a desktop that shows the window larger or smaller than 32 pixels
// never scales it.
std::vector<EncodedWindowIcon> embedded_window_icon_sizes();

}  // namespace lq::shell
