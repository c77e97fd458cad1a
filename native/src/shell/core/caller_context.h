// Who sent an invocation: the window it came from and whether it came from our own page.
#pragma once

#include <string>

namespace lq::shell {

struct CallerContext {
    std::string window_label;   // the label of the window whose web view sent it ("main")
    bool local_origin = false;  // the sending content is our own local origin
    // It carries the token of our start-up script, which is injected into the top frame of the
    // web view alone: a frame inside the page, or a script that did not get the token, has none.
    bool from_our_script = false;
};

}  // namespace lq::shell
