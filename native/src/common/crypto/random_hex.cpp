/*
 * Draws bytes from libsodium's random source once it is initialised, and writes bytes as
 * lower-case hex; random_hex chains the two, so 4 bytes give 8 digits.
 */
#include "common/crypto/random_hex.h"

#include <sodium.h>

#include <vector>

#include "common/crypto/sodium_init.h"

namespace lq::crypto {

void fill_random(std::span<std::uint8_t> bytes) {
    ensure_sodium_ready();
    randombytes_buf(bytes.data(), bytes.size());
}

std::string hex_text(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High nibble first: the byte 0x7a gives '7', then 'a'.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::string random_hex(std::size_t byte_count) {
    std::vector<std::uint8_t> bytes(byte_count);
    fill_random(bytes);
    return hex_text(bytes);
}

}  // namespace lq::crypto
