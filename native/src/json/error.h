// The decoder's error value: the message and the line and byte column where reading stopped.
#pragma once

#include <cstddef>
#include <string>

#include "common/expected.h"

namespace lq::json {

struct Error {
    std::string message;  // e.g. "missing field `q`"
    std::size_t line = 0;
    std::size_t column = 0;
    // message + " at line L column C"
    std::string text() const;
};

template <class T>
using Result = Expected<T, Error>;

}  // namespace lq::json
