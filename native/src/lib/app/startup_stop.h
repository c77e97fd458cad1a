// How a start-up failure ends the program: its one line on standard error, exit status 1.
#pragma once

#include <string_view>

namespace lq::app {

[[noreturn]] void stop_at_startup(std::string_view line);

}  // namespace lq::app
