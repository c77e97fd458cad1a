// One built-in permission: which commands it allows or denies.
#pragma once

#include <string>
#include <vector>

namespace lq::shell {

struct PermissionDefinition {
    std::string identifier;  // "allow-set-title", "deny-open", ...
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
};

}  // namespace lq::shell
