// A plugin's permission manifest: its commands, their permissions and its one set "default".
#pragma once

#include <string>
#include <vector>

#include "shell/core/permission_definition.h"

namespace lq::shell {

struct PluginPermissions {
    std::string key;                          // "core:window", "dialog", "core"
    std::vector<std::string> commands;        // in byte order
    std::vector<PermissionDefinition> permissions;
    std::vector<std::string> default_set;     // identifiers granted by "default"
};

}  // namespace lq::shell
