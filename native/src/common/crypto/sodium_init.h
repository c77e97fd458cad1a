// libsodium must be initialised once per process before its functions are used.
#pragma once

namespace lq::crypto {

// Initialises libsodium on the first call (thread-safe); false when it cannot be initialised.
bool ensure_sodium_ready();

}  // namespace lq::crypto
