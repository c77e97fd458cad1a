// Peak resident memory of one operation, measured in a fresh process: this program is started
// again in its child mode (child_mode.h) and the kernel's high-water mark of that child is read
// with wait4 once it has ended, so nothing of the parent's memory is counted.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"

namespace lq::bench {

// Bytes of the child's peak resident set (ru_maxrss). Fails when the child fails.
Expected<long long, std::string> peak_rss_of_child(const std::vector<std::string>& child_args);

}  // namespace lq::bench
