#include <pthread.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "shell/core/manifest.h"
#include "shell/core/scripts.h"
#include "shell/core/startup_thread.h"

namespace lq::shell {
namespace {

TEST(StartupThread, RunsTheTaskOnANamedThreadWithTheGivenStack) {
    std::size_t stack = 0;
    std::array<char, 16> name{};
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    auto ran = run_on_startup_thread("gen-manifest", 0x800000, [&] {
        other_thread = !pthread_equal(caller, pthread_self());
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        pthread_getname_np(pthread_self(), name.data(), name.size());
    });
    ASSERT_TRUE(ran.has_value());
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack, 0x800000u);
    EXPECT_LT(stack, 0x800000u + 0x10000u);
    EXPECT_EQ(std::string(name.data()), "gen-manifest");
}

TEST(StartupThread, ATaskThatFailsIsReportedNotPropagated) {
    auto ran = run_on_startup_thread("failing", 0x800000, [] { throw std::runtime_error("out of memory"); });
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().kind, StartupThreadFailure::Kind::task_failed);
    EXPECT_EQ(ran.error().cause, "out of memory");
}

TEST(StartupThread, AStackThatCannotBeSetUpMeansTheThreadCannotStart) {
    auto ran = run_on_startup_thread("tiny", 1, [] {});
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().kind, StartupThreadFailure::Kind::cannot_start);
    EXPECT_FALSE(ran.error().cause.empty());
}

TEST(GeneratedContext, CarriesTheIdentityWindowIconScriptsPermissionsAndPages) {
    const std::vector<std::uint8_t> stream = {0x06};  // the Brotli stream of an empty file
    const auto context = build_generated_context(EmbeddedPages({{"/index.html", stream}}));
    EXPECT_EQ(context.identity.display_name, "Larkhollow Lesson Quizzender");
    EXPECT_EQ(context.identity.version, "1.0.0");
    EXPECT_EQ(context.identity.identifier, "com.larkhollow.quizzender");
    EXPECT_EQ(context.package.description, "Drillwise - A Larkhollow Application");
    EXPECT_EQ(context.package.name, "Larkhollow Lesson Quizzender");
    EXPECT_EQ(context.package.version.major, 1);
    EXPECT_EQ(context.package.version.minor, 0);
    EXPECT_EQ(context.package.version.patch, 0);

    ASSERT_EQ(context.windows.size(), 1u);
    const auto& window = context.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.page, "index.html");
    EXPECT_EQ(window.title, "Larkhollow Lesson Quizzender");
    EXPECT_EQ(window.width, 1024);
    EXPECT_EQ(window.height, 768);
    EXPECT_TRUE(window.maximized && window.resizable && window.decorations && window.visible && window.closable);
    EXPECT_FALSE(window.center || window.fullscreen || window.transparent || window.incognito ||
                 window.always_on_top || window.scripts_disabled);

    EXPECT_EQ(context.page_folder, "../src");
    EXPECT_EQ(context.icon_files, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                            "icons/128x128@2x.png", "icons/icon.icns",
                                                            "icons/icon.ico"}));
    EXPECT_EQ(context.window_icon.width, 32);
    EXPECT_EQ(context.window_icon.height, 32);
    ASSERT_EQ(context.window_icon.rgba.size(), 4096u);
    // Transparent ground in the corners, opaque colour somewhere.
    EXPECT_EQ(context.window_icon.rgba[3], 0);
    bool opaque = false;
    for (std::size_t i = 3; i < 4096; i += 4) opaque = opaque || context.window_icon.rgba[i] == 255;
    EXPECT_TRUE(opaque);

    ASSERT_EQ(context.scripts.size(), 2u);
    EXPECT_NE(context.scripts[0].find("invoke"), std::string::npos);
    EXPECT_NE(context.scripts[1].find("plugin:dialog|open"), std::string::npos);
    EXPECT_NE(context.scripts[1].find("plugin:dialog|save"), std::string::npos);
    EXPECT_EQ(context.permissions.size(), 95u);
    EXPECT_EQ(context.permission_definitions.size(), 11u);
    auto served = context.pages.serve("/");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->body, "");
}

TEST(Scripts, TheBridgeTokenReplacesEveryPlaceholder) {
    const std::string script = with_bridge_token(global_script_interface(), "0123abcd");
    EXPECT_EQ(script.find(bridge_token_placeholder), std::string::npos);
    EXPECT_NE(script.find("'0123abcd'"), std::string::npos);
    EXPECT_EQ(with_bridge_token("a @LQ_BRIDGE_TOKEN@ b @LQ_BRIDGE_TOKEN@", "@LQ_BRIDGE_TOKEN@x"),
              "a @LQ_BRIDGE_TOKEN@x b @LQ_BRIDGE_TOKEN@x");
}

}  // namespace
}  // namespace lq::shell
