// The 26 command names and their handlers.
#pragma once

#include <string_view>

#include "lib/commands/commands.h"

namespace lq::app {

// The handler of the command named exactly `name` (byte for byte, case-sensitive, nothing
// trimmed), or nullptr. One length test, then whole-name comparisons within that length.
commands::Handler find_command(std::string_view name);

}  // namespace lq::app
