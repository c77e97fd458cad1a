// How a received JSON value is named in an argument refusal ("integer `5`", "string \"x\"", ...).
#pragma once

#include <string>

#include "shell/core/invocation.h"

namespace lq::app {

// null, boolean `b`, integer `n`, floating point `x`, string "...", sequence, map.
std::string describe_value(const shell::Json& value);

// A double in its shortest form that reads back to the same value, always with a fraction or an
// exponent: 1.5, 1.0, 100.0, 0.0001, 1e22, 1.5e-7.
std::string shortest_float_text(double value);

}  // namespace lq::app
