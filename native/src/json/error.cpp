/*
 * Formats a decoder error as its message plus line and column.
 */
#include <string>

#include "json/error.h"

namespace lq::json {

std::string Error::text() const {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace lq::json
