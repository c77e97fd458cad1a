// The setup step: data folder, database, migrations, then DbState in the state registry.
// Called once by the shell on the main thread; every failure stops the program with its message.
#pragma once

#include "shell/core/app_handle.h"

namespace lq::app {

void setup_app(shell::AppHandle& app);

}  // namespace lq::app
