// The application manifest: the record, compiled into the executable, from which the shell
// creates the application.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/core/embedded_pages.h"
#include "shell/core/permissions.h"

namespace lq::shell {

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct AppIdentity {
    std::string display_name;
    std::string version;
    std::string identifier;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string description;
};

struct WindowConfig {
    std::string label;
    std::string page;  // a page of the local origin
    std::string title;
    int width = 0;     // logical pixels, the size the window returns to when restored
    int height = 0;
    bool maximized = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool shadow = true;
    bool drag_drop = true;
    bool autofill = true;
    bool center = false;
    bool fullscreen = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool incognito = false;
    bool zoom_hotkeys = false;
    bool browser_extensions = false;
    bool https_scheme = false;
    bool scripts_disabled = false;
    bool link_preview = true;
};

// 32-bit RGBA pixels, rows top to bottom.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

struct GeneratedContext {
    AppIdentity identity;
    PackageInfo package;
    std::vector<WindowConfig> windows;
    std::string page_folder;              // as seen from the native application's folder
    std::vector<std::string> icon_files;  // packaging icons, relative to that folder
    WindowIcon window_icon;
    std::vector<std::string> scripts;     // run in every page of our origin, in this order
    PermissionDefinitions permission_definitions;
    ResolvedPermissions permissions;
    EmbeddedPages pages;
};

// The complete manifest, carrying the embedded page table.
GeneratedContext build_generated_context(EmbeddedPages pages);

// The window icon compiled into the executable (32 by 32, 4,096 bytes).
WindowIcon embedded_window_icon();

}  // namespace lq::shell
