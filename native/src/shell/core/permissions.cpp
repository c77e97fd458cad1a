/*
 * Builds the access rules for built-in commands and checks calls against them. One fixed list of
 * plugins, each with all its commands and the subset its default set allows, feeds both the
 * permission definitions (allow- and deny- entries, default sets, dialog aliases, a grouping
 * "core" entry) and the resolved list. The resolved list maps each default command's key to
 * grants, and is_allowed accepts a call when any grant for its key matches the caller's window
 * label and origin.
 */
#include "shell/core/permissions.h"

#include <algorithm>
#include <utility>

#include "shell/core/dialog_commands.h"

namespace lq::shell {
namespace {

// One plugin as both builders read it: commands feeds the allow/deny definitions, defaults feeds
// the default set and the resolved grants.
struct PluginCommands {
    std::string_view key;
    std::vector<std::string> commands;  // every command of the plugin
    std::vector<std::string> defaults;  // the commands its "default" set allows
};

// The dialog extension's commands; its default set allows all three.
PluginCommands dialog_commands() {
    // The defaults are named one by one, not copied from kDialogCommands, so a command added there
    // is defined but gets no default grant.
    PluginCommands dialog{kDialogPlugin, {}, {}};
    for (std::string_view command : kDialogCommands) dialog.commands.emplace_back(command);
    for (std::string_view command : {kMessageDialogCommand, kSaveDialogCommand, kOpenDialogCommand}) {
        dialog.defaults.emplace_back(command);
    }
    return dialog;
}

// The built-in commands of the shell's plugins and of the dialog extension.
std::vector<PluginCommands> plugin_commands() {
    // Built anew on each call. In each entry the second list is every command and the third the
    // default set; core:webview's default allows just four of its eighteen commands.
    return {
        {"core:app",
         {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
          "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
          "set_app_theme", "set_dock_visibility", "shell_version", "supports_multiple_windows", "version"},
         {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener",
          "remove_listener", "supports_multiple_windows"}},
        {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {"listen", "unlisten", "emit", "emit_to"}},
        {"core:image",
         {"from_bytes", "from_path", "new", "rgba", "size"},
         {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"core:menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
          "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
          "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
          "set_text", "text"},
         {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
          "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
          "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
          "is_checked", "set_checked", "set_icon"}},
        {"core:path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
        {"core:resources", {"close"}, {"close"}},
        {"core:tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"},
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
          "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
          "set_show_menu_on_left_click"}},
        {"core:webview",
         {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
          "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
          "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
          "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show",
          "webview_size"},
         {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
        {"core:window",
         {"activity_name", "available_monitors", "center", "close", "create", "current_monitor",
          "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
          "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
          "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position",
          "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier",
          "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
          "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
          "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
          "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events",
          "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
          "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
          "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
          "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
          "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"},
         {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
          "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
          "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
          "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
          "cursor_position", "theme", "is_always_on_top", "activity_name", "scene_identifier",
          "internal_toggle_maximize"}},
        dialog_commands(),
    };
}

// "set_title" -> "set-title": the identifier form of a command name.
std::string identifier_form(std::string command) {
    // Only underscores change, one by one: "set_icon_with_as_template" becomes
    // "set-icon-with-as-template".
    std::replace(command.begin(), command.end(), '_', '-');
    return command;
}

PluginPermissions plugin_manifest(const PluginCommands& plugin) {
    PluginPermissions manifest;
    manifest.key = plugin.key;
    manifest.commands = plugin.commands;
    for (const auto& command : plugin.commands) {
        // Each command gets one allow- and one deny- entry naming only that command: "set_title"
        // yields allow-set-title and deny-set-title.
        manifest.permissions.push_back({"allow-" + identifier_form(command), {command}, {}});
        manifest.permissions.push_back({"deny-" + identifier_form(command), {}, {command}});
    }
    // The default set holds allow- identifiers, not command names; they match the entries made
    // above because both pass through identifier_form.
    for (const auto& command : plugin.defaults) manifest.default_set.push_back("allow-" + identifier_form(command));
    return manifest;
}

// The shell's short name of a plugin key in command keys: "core:window" -> "window".
std::string short_name(std::string_view key) {
    constexpr std::string_view core = "core:";
    // Only a leading "core:" is stripped; a key without it is kept whole.
    if (key.starts_with(core)) key.remove_prefix(core.size());
    return std::string(key);
}

}  // namespace

// Concatenates kBuiltinPrefix, plugin, '|' and command: plugin "window" with "set_title" gives the
// prefix followed by "window|set_title", the form the resolved list is keyed by.
std::string built_in_key(std::string_view plugin, std::string_view command) {
    std::string key(kBuiltinPrefix);
    key += plugin;
    key += '|';
    key += command;
    return key;
}

PermissionDefinitions built_in_permission_definitions() {
    PermissionDefinitions definitions;
    for (const auto& plugin : plugin_commands()) definitions.emplace(plugin.key, plugin_manifest(plugin));

    // The dialog extension's ask and confirm are message dialogs.
    auto& dialog = definitions.at(std::string(kDialogPlugin)).permissions;
    // at() finds the dialog entry because dialog_commands() is part of plugin_commands(). All four
    // aliases name the message command, so ask, confirm and the message permission act on one
    // command.
    const std::string message(kMessageDialogCommand);
    dialog.push_back({"allow-ask", {message}, {}});
    dialog.push_back({"allow-confirm", {message}, {}});
    dialog.push_back({"deny-ask", {}, {message}});
    dialog.push_back({"deny-confirm", {}, {message}});

    // core defines no commands; its default set is the nine default sets of its parts.
    PluginPermissions core;
    // This entry has no commands or permissions; its default set refers to other sets by name,
    // like "core:window:default", without expanding them.
    core.key = "core";
    for (const char* part : {"path", "event", "window", "webview", "app", "image", "resources", "menu", "tray"}) {
        core.default_set.push_back(std::string("core:") + part + ":default");
    }
    definitions.emplace("core", std::move(core));
    return definitions;
}

ResolvedPermissions resolved_permission_list() {
    // Every grant in this list is the same: window pattern "main" and local content only.
    const Grant grant{"main", true};
    ResolvedPermissions list;
    for (const auto& plugin : plugin_commands()) {
        for (const auto& command : plugin.defaults) {
            list[built_in_key(short_name(plugin.key), command)].push_back(grant);
        }
    }
    // allow-open and allow-save are granted once more, explicitly.
    list[dialog_command_key(kOpenDialogCommand)].push_back(grant);
    list[dialog_command_key(kSaveDialogCommand)].push_back(grant);
    return list;
}

// Example, pattern "m*n" against "main": 'm' matches, '*' records star=1 and resume=1, 'n' fails
// on 'a' and 'i' so l moves to 2 then 3, 'n' matches and both ends meet: true. "*" matches any
// label; an empty pattern only an empty label.
bool window_pattern_matches(std::string_view pattern, std::string_view label) {
    // Iterative wildcard match with one backtrack point for the last '*'.
    std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
    while (l < label.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
            ++p;
            ++l;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = l;
        } else if (star != std::string_view::npos) {
            // The last '*' absorbs one more label character and the rest of the pattern is retried
            // from just after it.
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars skipped above match nothing, so "main*" accepts "main"; any other leftover
    // pattern character means the label ran out first.
    return p == pattern.size();
}

bool is_allowed(const ResolvedPermissions& list, std::string_view command, const CallerContext& caller) {
    auto found = list.find(command);
    // A command with no entry is refused whatever the caller; nothing is allowed by default.
    if (found == list.end()) return false;
    // One grant suffices: the label must match its pattern and, when local_only is set, the caller
    // must be of the local origin, so a "main" window showing a remote page fails every grant.
    return std::any_of(found->second.begin(), found->second.end(), [&](const Grant& grant) {
        return window_pattern_matches(grant.window_pattern, caller.window_label) &&
               (!grant.local_only || caller.local_origin);
    });
}

std::string not_allowed_text(std::string_view command) {
    // The refusal text, with the command inserted unquoted: "Command x not allowed by ACL".
    return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace lq::shell
