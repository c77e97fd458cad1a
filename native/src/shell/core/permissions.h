// The built-in command permissions: the definitions of every built-in permission, grouped by
// plugin, and the resolved list of allowed command keys with their grants, plus the check that
// the router runs on every "plugin:" invocation.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/caller.h"

namespace lq::shell {

// One grant of a resolved command key.
struct Grant {
    std::string window_pattern;  // a wildcard pattern over window labels ('*' and '?')
    bool local_only = true;      // only content of our own local origin may call
    bool operator==(const Grant&) const = default;
};

// Full command key ("plugin:dialog|open") -> its grants, in byte order of the keys.
using ResolvedPermissions = std::map<std::string, std::vector<Grant>, std::less<>>;

// One built-in permission: which commands it allows or denies.
struct PermissionDefinition {
    std::string identifier;  // "allow-set-title", "deny-open", ...
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
};

// A plugin's permission manifest: its commands, their permissions and its one set "default".
struct PluginPermissions {
    std::string key;                          // "core:window", "dialog", "core"
    std::vector<std::string> commands;        // in byte order
    std::vector<PermissionDefinition> permissions;
    std::vector<std::string> default_set;     // identifiers granted by "default"
};

// Plugin key -> its permission manifest.
using PermissionDefinitions = std::map<std::string, PluginPermissions, std::less<>>;

// The definitions of every built-in permission of the shell and of the dialog extension.
PermissionDefinitions built_in_permission_definitions();

// The resolved capability of window "main": 95 keys, each with one grant (window "main",
// local only), except plugin:dialog|open and plugin:dialog|save, which hold that grant twice.
ResolvedPermissions resolved_permission_list();

// True when the list holds `command` with a grant whose window pattern matches the caller's
// window label and whose origin rule admits the caller's content.
bool is_allowed(const ResolvedPermissions& list, std::string_view command, const CallerContext& caller);

// The refusal of a built-in command that the list does not allow.
std::string not_allowed_text(std::string_view command);

// Wildcard match of a window label against a pattern ('*' any run, '?' one character).
bool window_pattern_matches(std::string_view pattern, std::string_view label);

}  // namespace lq::shell
