/*
 * Drives resolve_app_data_dir through a table of fake environments and password-database homes.
 * Both sources are passed in as lambdas, so no real process state is read. Each case checks either
 * the resolved folder or that a non-empty error comes back.
 */
#include "shell/core/app_data_dir.h"

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace lq::shell {
namespace {

struct Case {
    std::map<std::string, std::string> environment;
    std::optional<std::string> password_home;
    std::optional<std::string> expected;  // nullopt: no folder can be resolved
};

TEST(AppDataDir, FollowsTheDataHomeRules) {
    // The rows give this order of preference. An absolute XDG_DATA_HOME is used as is. An unset,
    // empty or relative one falls back to HOME plus .local/share. An unset or empty HOME falls
    // back to the password home, and with nothing usable resolution fails.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/a"}}, "/pw", "/data/com.larkhollow.quizzender"},
        {{{"HOME", "/home/a"}}, "/pw", "/home/a/.local/share/com.larkhollow.quizzender"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}}, "/pw", "/home/a/.local/share/com.larkhollow.quizzender"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/a"}}, "/pw", "/home/a/.local/share/com.larkhollow.quizzender"},
        {{}, "/pw", "/pw/.local/share/com.larkhollow.quizzender"},
        {{{"HOME", ""}}, "/pw", "/pw/.local/share/com.larkhollow.quizzender"},
        {{}, std::nullopt, std::nullopt},
        {{{"HOME", "relative"}}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Absent names yield nullopt, so an unset variable is told apart from one set to the empty
        // string.
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        };
        auto resolved = resolve_app_data_dir("com.larkhollow.quizzender", env, [&] { return c.password_home; });
        if (c.expected) {
            ASSERT_TRUE(resolved.has_value()) << *c.expected;
            EXPECT_EQ(resolved->string(), *c.expected);
        } else {
            ASSERT_FALSE(resolved.has_value());
            EXPECT_FALSE(resolved.error().empty());
        }
    }
}

}  // namespace
}  // namespace lq::shell
