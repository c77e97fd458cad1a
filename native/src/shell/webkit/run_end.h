// How a run of the application ended without an error.
#pragma once

#include <optional>
#include <string>

namespace lq::shell::webkit {

struct RunEnd {
    // Set when a program already running held the data folder: this start handed over to it
    // (its window brought to the front, or a message shown) and made no window of its own. Says
    // which of the two was done.
    std::optional<std::string> handed_over;
};

}  // namespace lq::shell::webkit
