#include "common/crypto/sodium_init.h"

#include <sodium.h>

namespace lq::crypto {

bool ensure_sodium_ready() {
    // A function-local static is initialised exactly once, even with concurrent callers.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace lq::crypto
