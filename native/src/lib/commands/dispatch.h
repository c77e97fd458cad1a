// The application's command handler: matches one of the 26 command names, extracts the
// arguments, runs the body under the DbState lock and answers the invocation.
#pragma once

#include "shell/core/invocation.h"
#include "shell/core/state_registry.h"

namespace lq::app {

enum class Handled { yes, no };

// Handled::no: the name matched no command and nothing was answered.
Handled dispatch_command(shell::Invocation& invocation, shell::StateRegistry& states);

}  // namespace lq::app
