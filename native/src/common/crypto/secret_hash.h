// Stored form of the parent lock's secrets (the PIN and the security answers): an Argon2id
// password hash string holding its own parameters, salt and digest.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace lq::crypto {

// A fresh salted hash of `secret` (Argon2id, 2 passes, 19 MiB), or why none could be made.
Expected<std::string, std::string> hash_secret(std::string_view secret);

// True when `stored` is in the hashed form rather than an older plain-text value.
bool is_hashed_secret(const std::string& stored);

// True when `candidate` hashes to the digest held in the hashed value `stored`.
bool verify_hashed_secret(const std::string& stored, std::string_view candidate);

// Compares a plain-text stored value with a candidate without an early exit on the content.
bool plain_secret_equals(std::string_view stored, std::string_view candidate);

}  // namespace lq::crypto
