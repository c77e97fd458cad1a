// Random bytes from the operating system's cryptographic source, and bytes written as hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lq::crypto {

// Fills `bytes` from the system's CSPRNG (through libsodium, which ends the process rather than
// hand out predictable bytes).
void fill_random(std::span<std::uint8_t> bytes);

// Two lower-case hexadecimal digits per byte, high nibble first ("00ff7a").
std::string hex_text(std::span<const std::uint8_t> bytes);

// `byte_count` fresh random bytes as hex: 2 * byte_count characters.
std::string random_hex(std::size_t byte_count);

}  // namespace lq::crypto
