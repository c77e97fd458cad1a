#include "shell/core/permissions.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lq::shell {
namespace {

// The command keys the page may call, by plugin.
const std::vector<std::string> expected_keys = {
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|shell_version", "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu", "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
    "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position", "plugin:webview|webview_size",
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled",
    "plugin:window|is_focused", "plugin:window|is_fullscreen", "plugin:window|is_maximizable",
    "plugin:window|is_maximized", "plugin:window|is_minimizable", "plugin:window|is_minimized",
    "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|monitor_from_point",
    "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|primary_monitor",
    "plugin:window|scale_factor", "plugin:window|scene_identifier", "plugin:window|theme",
    "plugin:window|title",
};

TEST(ResolvedPermissionList, HoldsExactlyTheDefaultKeysInByteOrder) {
    const auto list = resolved_permission_list();
    std::vector<std::string> keys;
    for (const auto& [key, grants] : list) keys.push_back(key);
    EXPECT_EQ(keys.size(), 95u);
    EXPECT_EQ(keys, expected_keys);
}

TEST(ResolvedPermissionList, EveryGrantIsWindowMainLocalOnlyAndOnlyOpenAndSaveAreDoubled) {
    const Grant main_local{"main", true};
    for (const auto& [key, grants] : resolved_permission_list()) {
        const bool doubled = key == "plugin:dialog|open" || key == "plugin:dialog|save";
        EXPECT_EQ(grants, std::vector<Grant>(doubled ? 2 : 1, main_local)) << key;
    }
}

// Resolves the capability (core's default set, the dialog default set, allow-open and allow-save
// once more) through the permission definitions and compares it with the stored list.
TEST(ResolvedPermissionList, IsTheResolutionOfTheCapabilityOverTheDefinitions) {
    const auto definitions = built_in_permission_definitions();
    const Grant grant{"main", true};
    ResolvedPermissions resolved;
    auto grant_permission = [&](const PluginPermissions& plugin, const std::string& identifier) {
        const std::string short_key = plugin.key.starts_with("core:") ? plugin.key.substr(5) : plugin.key;
        int found = 0;
        for (const auto& permission : plugin.permissions) {
            if (permission.identifier != identifier) continue;
            ++found;
            for (const auto& command : permission.commands_allowed) {
                resolved["plugin:" + short_key + "|" + command].push_back(grant);
            }
        }
        EXPECT_EQ(found, 1) << plugin.key << " " << identifier;
    };
    for (const auto& set : definitions.at("core").default_set) {
        // "core:window:default" -> the plugin "core:window" and its set "default".
        const auto plugin_key = set.substr(0, set.rfind(':'));
        ASSERT_EQ(set.substr(set.rfind(':') + 1), "default");
        const auto& plugin = definitions.at(plugin_key);
        for (const auto& identifier : plugin.default_set) grant_permission(plugin, identifier);
    }
    const auto& dialog = definitions.at("dialog");
    EXPECT_EQ(dialog.default_set, (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
    for (const auto& identifier : dialog.default_set) grant_permission(dialog, identifier);
    grant_permission(dialog, "allow-open");
    grant_permission(dialog, "allow-save");

    EXPECT_EQ(resolved, resolved_permission_list());
}

TEST(PermissionDefinitions, EachPluginHasItsCommandsWithOneAllowAndOneDenyEach) {
    const std::map<std::string, std::size_t> command_counts = {
        {"core", 0},        {"core:app", 15},  {"core:event", 4},    {"core:image", 5},
        {"core:menu", 22},  {"core:path", 8},  {"core:resources", 1}, {"core:tray", 12},
        {"core:webview", 18}, {"core:window", 78}, {"dialog", 3},
    };
    const auto definitions = built_in_permission_definitions();
    ASSERT_EQ(definitions.size(), command_counts.size());
    for (const auto& [key, count] : command_counts) {
        const auto& plugin = definitions.at(key);
        EXPECT_EQ(plugin.commands.size(), count) << key;
        EXPECT_TRUE(std::is_sorted(plugin.commands.begin(), plugin.commands.end())) << key;
        std::set<std::string> identifiers;
        for (const auto& permission : plugin.permissions) {
            EXPECT_TRUE(identifiers.insert(permission.identifier).second) << permission.identifier;
        }
        for (const auto& command : plugin.commands) {
            std::string id = command;
            std::replace(id.begin(), id.end(), '_', '-');
            EXPECT_TRUE(identifiers.contains("allow-" + id)) << key << " " << command;
            EXPECT_TRUE(identifiers.contains("deny-" + id)) << key << " " << command;
        }
    }
    EXPECT_EQ(definitions.at("core:window").default_set.size(), 28u);
    EXPECT_EQ(definitions.at("core:webview").default_set.size(), 4u);
    EXPECT_EQ(definitions.at("core:app").default_set.size(), 8u);
    EXPECT_EQ(definitions.at("core").default_set.size(), 9u);
}

TEST(PermissionDefinitions, AskAndConfirmAreMessageDialogs) {
    const auto definitions = built_in_permission_definitions();
    const auto& dialog = definitions.at("dialog").permissions;
    auto find = [&](const std::string& id) {
        auto found = std::find_if(dialog.begin(), dialog.end(), [&](const auto& p) { return p.identifier == id; });
        return found == dialog.end() ? PermissionDefinition{} : *found;
    };
    const std::vector<std::string> message = {"message"};
    EXPECT_EQ(find("allow-ask").commands_allowed, message);
    EXPECT_EQ(find("allow-confirm").commands_allowed, message);
    EXPECT_EQ(find("deny-ask").commands_denied, message);
    EXPECT_EQ(find("deny-confirm").commands_denied, message);
    EXPECT_EQ(find("allow-open").commands_allowed, std::vector<std::string>{"open"});
}

TEST(PermissionCheck, AdmitsListedKeysFromWindowMainOnOurOriginOnly) {
    const auto list = resolved_permission_list();
    struct Case {
        const char* command;
        const char* window;
        bool local;
        bool allowed;
    };
    const Case cases[] = {
        {"plugin:dialog|open", "main", true, true},
        {"plugin:dialog|save", "main", true, true},
        {"plugin:dialog|message", "main", true, true},
        {"plugin:app|shell_version", "main", true, true},
        {"plugin:window|title", "main", true, true},
        {"plugin:dialog|open", "main", false, false},
        {"plugin:dialog|open", "other", true, false},
        {"plugin:dialog|open", "mainx", true, false},
        {"plugin:dialog|open", "", true, false},
        {"plugin:window|close", "main", true, false},
        {"plugin:window|set_title", "main", true, false},
        {"plugin:webview|print", "main", true, false},
        {"plugin:app|app_hide", "main", true, false},
        {"plugin:dialog|ask", "main", true, false},
        {"plugin:dialog|open ", "main", true, false},
        {"get_students", "main", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_allowed(list, c.command, {c.window, c.local, true}), c.allowed)
            << c.command << " from " << c.window << (c.local ? " (local)" : " (remote)");
    }
}

TEST(PermissionCheck, RefusalText) {
    EXPECT_EQ(not_allowed_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

TEST(WindowPattern, Wildcards) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},   {"main", "Main", false}, {"main", "main2", false}, {"main", "mai", false},
        {"*", "", true},          {"*", "anything", true}, {"m*n", "main", true},    {"m*n", "mainx", false},
        {"m?in", "main", true},   {"m?in", "min", false},  {"*a*", "main", true},    {"**", "x", true},
        {"", "", true},           {"", "main", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window_pattern_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
    }
}

}  // namespace
}  // namespace lq::shell
