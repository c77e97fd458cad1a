// The built-in command permissions: the definitions of every built-in permission, grouped by
// plugin, and the resolved list of allowed command keys with their grants, plus the check that
// the router runs on every "plugin:" invocation.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/caller_context.h"
#include "shell/core/grant.h"
#include "shell/core/plugin_permissions.h"

namespace lq::shell {

inline constexpr std::string_view kBuiltinPrefix = "plugin:";

// The full key under which the page invokes a built-in command: "plugin:" + the plugin's short
// name + "|" + the command, as in "plugin:window|title".
std::string built_in_key(std::string_view plugin, std::string_view command);

// Full command key ("plugin:dialog|open") -> its grants, in byte order of the keys.
using ResolvedPermissions = std::map<std::string, std::vector<Grant>, std::less<>>;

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
