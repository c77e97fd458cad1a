// The local wall-clock time as the store writes it into attempt rows.
#pragma once

#include <string>

namespace lq::clock {

// Now, in local time, as "%Y-%m-%d %H:%M:%S" (for example 2024-03-05 14:07:09).
std::string local_timestamp_now();

}  // namespace lq::clock
