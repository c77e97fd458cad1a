// One grant of a resolved command key: which windows, and which content, may call it.
#pragma once

#include <string>

namespace lq::shell {

struct Grant {
    std::string window_pattern;  // a wildcard pattern over window labels ('*' and '?')
    bool local_only = true;      // only content of our own local origin may call
    bool operator==(const Grant&) const = default;
};

}  // namespace lq::shell
