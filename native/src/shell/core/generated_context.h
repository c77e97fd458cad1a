// The manifest's record, from which the shell creates the application.
#pragma once

#include <string>
#include <vector>

#include "shell/core/app_identity.h"
#include "shell/core/embedded_pages.h"
#include "shell/core/package_info.h"
#include "shell/core/permissions.h"
#include "shell/core/window_config.h"
#include "shell/core/window_icon.h"

namespace lq::shell {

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

}  // namespace lq::shell
