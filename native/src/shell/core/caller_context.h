// Who sent an invocation: the window it came from and whether it came from our own page.
#pragma once

#include <string>

namespace lq::shell {

struct CallerContext {
    std::string window_label;   // the label of the window whose web view sent it ("main")
    bool local_origin = false;  // the sending content is our own local origin
    bool top_frame = false;     // it came from the top frame of that web view
};

}  // namespace lq::shell
