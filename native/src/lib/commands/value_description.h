// How a received JSON value is named in an argument refusal ("integer `5`", "string \"x\"", ...).
#pragma once

#include <string>

#include "shell/core/invocation.h"

namespace lq::app {

// null, boolean `b`, integer `n`, floating point `x`, string "...", sequence, map.
std::string describe_value(const shell::Json& value);

}  // namespace lq::app
