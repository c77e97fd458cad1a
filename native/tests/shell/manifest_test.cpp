#include "shell/core/manifest.h"

#include <optional>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "shell/core/app_data_dir.h"
#include "shell/core/permissions.h"
#include "shell/pages/page_table.h"

namespace lq::shell {
namespace {

// The manifest as the program builds it, with the page compiled into it.
GeneratedContext program_manifest() { return build_generated_context(embedded_page_table()); }

// The shell creates one window; a second would stop the start.
TEST(Manifest, ItsOneWindowLoadsAPageTheTableHolds) {
    const auto manifest = program_manifest();
    ASSERT_EQ(manifest.windows.size(), 1u);
    const std::string path = "/" + manifest.windows[0].page;
    auto served = manifest.pages.serve(path);
    ASSERT_TRUE(served.has_value()) << served.error();
    // A path the table does not hold would be answered with the page all the same.
    EXPECT_EQ(served->path, path);
    EXPECT_EQ(served->mime_type, "text/html");
    EXPECT_NE(served->body.find("<html"), std::string::npos);
}

// The program routes with the manifest's list and the command host with resolved_permission_list:
// the page meets the same list in both. The window, under its own label, may call every key.
TEST(Manifest, ItsWindowMayCallEveryBuiltinOfTheListTheCommandHostUses) {
    const auto manifest = program_manifest();
    EXPECT_EQ(manifest.permissions, resolved_permission_list());
    const CallerContext window{manifest.windows.at(0).label, true, true};
    for (const auto& [key, grants] : manifest.permissions) EXPECT_TRUE(is_allowed(manifest.permissions, key, window)) << key;
}

// The page reaches built-ins through the start-up scripts' global object (its dialogs open and
// save): each name those scripts invoke passes the check from the manifest's window.
TEST(Manifest, EveryBuiltinItsScriptsInvokeIsAllowedFromItsWindow) {
    const auto manifest = program_manifest();
    const CallerContext window{manifest.windows.at(0).label, true, true};
    const std::regex builtin_name("'(plugin:[^'|]+\\|[^']+)'");
    std::set<std::string> invoked;
    for (const auto& script : manifest.scripts) {
        for (std::sregex_iterator it(script.begin(), script.end(), builtin_name), end; it != end; ++it) {
            invoked.insert((*it)[1]);
        }
    }
    EXPECT_TRUE(invoked.contains("plugin:dialog|open") && invoked.contains("plugin:dialog|save"))
        << invoked.size() << " names found";
    for (const auto& name : invoked) EXPECT_TRUE(is_allowed(manifest.permissions, name, window)) << name;
}

// The data folder, where a start finds the data of the starts before, is named by the identifier.
TEST(Manifest, TheIdentifierNamesTheDataFolder) {
    const auto manifest = program_manifest();
    auto folder = resolve_app_data_dir(
        manifest.identity.identifier,
        [](const char* name) -> std::optional<std::string> {
            return std::string(name) == "XDG_DATA_HOME" ? std::optional<std::string>("/data") : std::nullopt;
        },
        [] { return std::optional<std::string>(); });
    ASSERT_TRUE(folder.has_value()) << folder.error();
    EXPECT_EQ(folder->string(), "/data/com.larkhollow.quizzender");
}

TEST(Manifest, TheDisplayNameTitlesTheWindowAndNamesThePackageOfTheSameVersion) {
    const auto manifest = program_manifest();
    EXPECT_EQ(manifest.windows.at(0).title, manifest.identity.display_name);
    EXPECT_EQ(manifest.package.name, manifest.identity.display_name);
    const auto& version = manifest.package.version;
    EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch),
              manifest.identity.version);
}

// The window suite sees the window maximized; the size it returns to when restored is seen here only.
TEST(Manifest, TheWindowOpensMaximizedAndIsRestoredTo1024By768) {
    const auto manifest = program_manifest();
    const auto& window = manifest.windows.at(0);
    EXPECT_TRUE(window.maximized);
    EXPECT_EQ(window.width, 1024);
    EXPECT_EQ(window.height, 768);
}

// The backend makes the window's icon only of a whole RGBA picture: transparent ground in the
// corners, opaque colour somewhere.
TEST(Manifest, TheWindowIconIsAWholePictureOnATransparentGround) {
    const auto icon = program_manifest().window_icon;
    ASSERT_GT(icon.width, 0);
    ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width) * icon.height * 4);
    const std::size_t row = static_cast<std::size_t>(icon.width) * 4;
    for (const std::size_t corner : {std::size_t{0}, row - 4, icon.rgba.size() - row, icon.rgba.size() - 4}) {
        EXPECT_EQ(icon.rgba[corner + 3], 0) << "the corner at byte " << corner;
    }
    bool opaque = false;
    for (std::size_t i = 3; i < icon.rgba.size(); i += 4) opaque = opaque || icon.rgba[i] == 255;
    EXPECT_TRUE(opaque);
}

}  // namespace
}  // namespace lq::shell
