// Reading result columns with the access layer's Result values, several in a row.
#pragma once

#include <utility>

#include "db/connection.h"

namespace lq::db {

// Moves the value of `result` into `out`, or keeps its error in `error`; answers success.
template <class T>
bool take(Result<T>&& result, T& out, Error& error) {
    if (!result) {
        error = std::move(result).error();
        return false;
    }
    out = std::move(result).value();
    return true;
}

}  // namespace lq::db
