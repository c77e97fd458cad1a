// Decompressing the Brotli streams that the executable stores its page files as.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/expected.h"

namespace lq::shell {

// Decompresses one Brotli stream.
Expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace lq::shell
