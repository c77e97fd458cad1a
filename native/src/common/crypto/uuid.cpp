#include "common/crypto/uuid.h"

#include <array>
#include <cstdint>

#include "common/crypto/random_hex.h"

namespace lq::crypto {

std::string new_uuid_v4() {
    std::array<std::uint8_t, 16> bytes{};
    fill_random(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10

    // 8-4-4-4-12 hex digits: hyphens after the 4th, 6th, 8th and 10th byte.
    std::string text = hex_text(bytes);
    for (std::size_t at : {8, 13, 18, 23}) text.insert(at, 1, '-');
    return text;
}

}  // namespace lq::crypto
