// A version as major, minor and patch numbers.
#pragma once

namespace lq::shell {

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

}  // namespace lq::shell
