// The package information of the manifest.
#pragma once

#include <string>

#include "shell/core/semantic_version.h"

namespace lq::shell {

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string description;
};

}  // namespace lq::shell
