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
    std::string version;  // kept because the manifest lists it; nothing reads it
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
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool center = false;
    bool fullscreen = false;
    bool transparent = false;  // kept because the manifest lists it; nothing reads it
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool incognito = false;    // kept because the manifest lists it; the web view always keeps its storage
    bool scripts_disabled = false;
};

// 32-bit RGBA pixels, rows top to bottom.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

// The package, page folder, icon files and permission definitions are kept because the manifest
// lists them: the running shell reads none of them.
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
