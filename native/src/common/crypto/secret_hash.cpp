#include "common/crypto/secret_hash.h"

#include <sodium.h>

#include "common/crypto/sodium_init.h"

namespace lq::crypto {
namespace {

constexpr std::string_view kHashPrefix = "$argon2id$";
// Two passes over 19 MiB: the OWASP minimum for Argon2id, cheap enough for the UI thread.
constexpr unsigned long long kPasses = 2;
constexpr std::size_t kMemoryBytes = 19u * 1024u * 1024u;

}  // namespace

Expected<std::string, std::string> hash_secret(std::string_view secret) {
    if (!ensure_sodium_ready()) return unexpected(std::string("The hashing library is unavailable"));
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), kPasses, kMemoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return unexpected(std::string("Could not hash the secret"));
    }
    return std::string(out);
}

bool is_hashed_secret(const std::string& stored) {
    return stored.starts_with(kHashPrefix);
}

bool verify_hashed_secret(const std::string& stored, std::string_view candidate) {
    if (!ensure_sodium_ready()) return false;
    // The library reads the stored value as a C string: one with a NUL inside is no valid hash.
    if (stored.find('\0') != std::string::npos || stored.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    return crypto_pwhash_str_verify(stored.c_str(), candidate.data(), candidate.size()) == 0;
}

bool plain_secret_equals(std::string_view stored, std::string_view candidate) {
    if (stored.size() != candidate.size()) return false;
    if (stored.empty()) return true;
    return sodium_memcmp(stored.data(), candidate.data(), stored.size()) == 0;
}

}  // namespace lq::crypto
