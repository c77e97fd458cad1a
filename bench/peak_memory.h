// Peak resident memory of one operation, measured in a fresh process: this program is started
// again in its child mode (child_mode.h), which runs the operation and then reports its own
// VmHWM from /proc/self/status through a pipe. VmHWM belongs to the image started by exec, so
// nothing of the parent's memory is counted (ru_maxrss would include the pages the child shared
// with the parent between fork and exec).
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"

namespace lq::bench {

// Bytes of the child's peak resident set. Fails when the child fails.
Expected<long long, std::string> peak_rss_of_child(const std::vector<std::string>& child_args);

// This process's own peak resident set in bytes, from VmHWM (0 when it cannot be read).
long long own_peak_rss();

}  // namespace lq::bench
