// The data store's error value: the engine's extended result code and message, or one of the
// access layer's own texts (code 0). `message` is the display text the command layer sends.
#pragma once

#include <string>

#include "common/expected.h"

namespace lq::db {

struct Error {
    int code = 0;
    std::string message;
};

template <class T>
using Result = Expected<T, Error>;

}  // namespace lq::db
