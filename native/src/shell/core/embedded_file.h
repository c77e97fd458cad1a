// One file of the embedded page table, as stored in the executable.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lq::shell {

struct EmbeddedFile {
    std::string path;                         // "/index.html"
    std::span<const std::uint8_t> compressed; // Brotli stream
};

}  // namespace lq::shell
