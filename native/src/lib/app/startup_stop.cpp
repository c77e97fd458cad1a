/*
 * Prints the line with an explicit length, since a string_view need not end in a null, then
 * flushes and exits.
 */
#include "lib/app/startup_stop.h"

#include <cstdio>
#include <cstdlib>

namespace lq::app {

void stop_at_startup(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

}  // namespace lq::app
