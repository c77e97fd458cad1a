#include "shell/core/software_renderer.h"

#include <algorithm>
#include <array>
#include <string>

namespace lq::shell {
namespace {

// In lower case; a renderer's name holds one of them wherever the drawing is done in software.
constexpr std::array<std::string_view, 5> kSoftwareNames = {"llvmpipe", "softpipe", "swrast",
                                                           "software rasterizer", "swiftshader"};

}  // namespace

bool is_software_renderer(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    return std::any_of(kSoftwareNames.begin(), kSoftwareNames.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace lq::shell
