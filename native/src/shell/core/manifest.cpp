/*
 * Fills the application's record with fixed values: its identity and package, one maximized main
 * window, page and icon paths, two scripts, the built-in permission definitions and grants, and
 * the page table the caller passes in.
 */
#include "shell/core/manifest.h"

#include <utility>

#include "shell/core/scripts.h"
#include "shell/core/window_icon.h"

namespace lq::shell {

GeneratedContext build_generated_context(EmbeddedPages pages) {
    GeneratedContext context;
    context.identity = {"Larkhollow Lesson Quizzender", "1.0.0", "com.larkhollow.quizzender"};
    context.package = {"Larkhollow Lesson Quizzender", {1, 0, 0}, "Drillwise - A Larkhollow Application"};

    WindowConfig main;
    // Every grant made by resolved_permission_list names the window pattern "main", so this label
    // is what lets this window call built-in commands.
    main.label = "main";
    main.page = "index.html";
    main.title = "Larkhollow Lesson Quizzender";
    main.width = 1024;
    main.height = 768;
    main.maximized = true;
    context.windows.push_back(std::move(main));

    context.page_folder = "../src";
    context.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                          "icons/icon.ico"};
    context.window_icon = embedded_window_icon();
    context.scripts = {global_script_interface(), dialog_api_script()};
    context.permission_definitions = built_in_permission_definitions();
    context.permissions = resolved_permission_list();
    context.pages = std::move(pages);
    return context;
}

}  // namespace lq::shell
