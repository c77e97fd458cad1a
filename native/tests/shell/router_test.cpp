/*
 * Checks how Router dispatches an invocation. Keys registered with add_builtin are checked against
 * resolved_permission_list() and the caller's context before their handler runs. Other names go to
 * the command handler with no permission check. Names no handler takes are answered "not found".
 * Every invocation gets exactly one answer: a handled command that never answers is rejected with
 * "gave no answer", and extra answers are dropped. The fixture's command handler answers a few
 * names in different ways and records every name it sees, so a test can show that a refused
 * built-in never reached it.
 */
#include "shell/core/router.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace lq::shell {
namespace {

struct Answer {
    bool ok;
    Json value;
};

// Collects every answer the sink of one invocation receives.
struct Answers {
    std::vector<Answer> received;
    // Each invocation's responder appends to this object's received, so the Answers must outlive
    // any responder kept past route().
    Invocation invocation(std::string command, Json args = Json::object()) {
        return Invocation{std::move(command), Payload{std::move(args)},
                          Responder([this](bool ok, Json value) { received.push_back({ok, std::move(value)}); })};
    }
};

// Label "main" with both flags true; CallsFromOutsideOurTopFrameAreRefused shows that clearing
// either flag gets every command refused.
const CallerContext main_window{"main", true, true};

class RouterTest : public ::testing::Test {
protected:
    // states is declared before router, so it is built first and the reference the router keeps is
    // valid; the handler checks that this same registry is passed back.
    RouterTest() : router(resolved_permission_list(), states) {
        router.set_command_handler([this](Invocation& invocation, StateRegistry& registry) {
            EXPECT_EQ(&registry, &states);
            commands_seen.push_back(invocation.command);
            if (invocation.command == "get_students") {
                invocation.responder.resolve(Json::array({"Ada"}));
                return true;
            }
            if (invocation.command == "failing") {
                invocation.responder.reject("UNIQUE constraint failed: students.id");
                return true;
            }
            if (invocation.command == "silent") return true;  // handled but never answered
            // Two answers from one handler: the sink must get only the first, 1.
            if (invocation.command == "twice") {
                invocation.responder.resolve(1);
                invocation.responder.resolve(2);
                return true;
            }
            // Returning false makes the router answer "Command <name> not found".
            return false;
        });
    }

    StateRegistry states;
    Router router;
    Answers answers;
    std::vector<std::string> commands_seen;
};

TEST_F(RouterTest, ApplicationCommandsGoToTheHandlerWithoutAPermissionCheck) {
    router.route(answers.invocation("get_students"), main_window);
    router.route(answers.invocation("failing"), main_window);
    ASSERT_EQ(answers.received.size(), 2u);
    EXPECT_TRUE(answers.received[0].ok);
    EXPECT_EQ(answers.received[0].value, Json::array({"Ada"}));
    EXPECT_FALSE(answers.received[1].ok);
    EXPECT_EQ(answers.received[1].value, "UNIQUE constraint failed: students.id");
}

TEST_F(RouterTest, UnknownNamesAreNotFound) {
    // The empty name, a name differing only in case, and a bare "plugin" each get "not found", not
    // an ACL refusal.
    for (const char* name : {"no_such_command", "", "Get_Students", "plugin"}) {
        Answers one;
        router.route(one.invocation(name), main_window);
        ASSERT_EQ(one.received.size(), 1u) << name;
        EXPECT_FALSE(one.received[0].ok);
        EXPECT_EQ(one.received[0].value, "Command " + std::string(name) + " not found");
    }
}

// No set_command_handler call, so even a command the fixture would answer is not found.
TEST_F(RouterTest, WithoutAHandlerEveryApplicationCommandIsNotFound) {
    StateRegistry registry;
    Router bare(resolved_permission_list(), registry);
    bare.route(answers.invocation("get_students"), main_window);
    ASSERT_EQ(answers.received.size(), 1u);
    EXPECT_EQ(answers.received[0].value, "Command get_students not found");
}

TEST_F(RouterTest, EachInvocationIsAnsweredExactlyOnce) {
    router.route(answers.invocation("silent"), main_window);
    router.route(answers.invocation("twice"), main_window);
    ASSERT_EQ(answers.received.size(), 2u);
    EXPECT_FALSE(answers.received[0].ok);
    EXPECT_EQ(answers.received[0].value, "Command silent gave no answer");
    EXPECT_TRUE(answers.received[1].ok);
    EXPECT_EQ(answers.received[1].value, 1);
}

TEST_F(RouterTest, BuiltinsOffTheListAreRefusedBeforeTheirHandlerRuns) {
    int ran = 0;
    for (const char* name : {"plugin:window|close", "plugin:window|set_title", "plugin:webview|print",
                             "plugin:app|app_hide", "plugin:dialog|ask", "plugin:nothing|here"}) {
        // add_builtin returns true for a key not yet registered; none of these keys is on the
        // list, so each is refused with the ACL text and ran stays 0.
        ASSERT_TRUE(router.add_builtin(name, [&](Invocation&, const CallerContext&) { ++ran; }));
        Answers one;
        router.route(one.invocation(name), main_window);
        ASSERT_EQ(one.received.size(), 1u) << name;
        EXPECT_FALSE(one.received[0].ok);
        EXPECT_EQ(one.received[0].value, "Command " + std::string(name) + " not allowed by ACL");
    }
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(commands_seen.empty());
}

// Every command of every plugin, under the key the page invokes: the ones the list holds run
// their handler, every other one is refused with the list's text before its handler runs.
TEST_F(RouterTest, ExactlyTheListedBuiltinsRunTheirHandler) {
    const auto list = resolved_permission_list();
    std::set<std::string> ran;
    std::size_t routed = 0;
    for (const auto& [plugin_key, plugin] : built_in_permission_definitions()) {
        // Strips the five-character "core:" prefix, so a definition key "core:window" yields
        // invocation keys like "plugin:window|close".
        const std::string short_name = plugin_key.starts_with("core:") ? plugin_key.substr(5) : plugin_key;
        for (const auto& command : plugin.commands) {
            const std::string key = "plugin:" + short_name + "|" + command;
            ASSERT_TRUE(router.add_builtin(key, [&ran, key](Invocation& invocation, const CallerContext&) {
                ran.insert(key);
                invocation.responder.resolve(key);
            })) << key;
            Answers one;
            router.route(one.invocation(key), main_window);
            ++routed;
            ASSERT_EQ(one.received.size(), 1u) << key;
            // The list is keyed by the full invocation key, so a command is allowed only if its
            // exact "plugin:<name>|<command>" key appears.
            if (list.contains(key)) {
                EXPECT_TRUE(one.received[0].ok) << key;
                EXPECT_EQ(one.received[0].value, key);
            } else {
                EXPECT_FALSE(one.received[0].ok) << key;
                EXPECT_EQ(one.received[0].value, "Command " + key + " not allowed by ACL");
            }
        }
    }
    std::set<std::string> listed;
    for (const auto& [key, grants] : list) listed.insert(key);
    // Equality means every key on the list is among the built-in definitions and ran, and every
    // other definition was refused.
    EXPECT_EQ(ran, listed);
    // More routed than listed shows the list leaves out at least one defined command.
    EXPECT_GT(routed, listed.size());
    EXPECT_TRUE(commands_seen.empty());
}

TEST_F(RouterTest, AllowedBuiltinsRunTheirHandlerWithTheCaller) {
    std::optional<Json> options;
    ASSERT_TRUE(router.add_builtin("plugin:dialog|open", [&](Invocation& invocation, const CallerContext& caller) {
        EXPECT_EQ(caller.window_label, "main");
        // The payload holds Json here, and the handler receives the args given to invocation()
        // unchanged.
        options = std::get<Json>(invocation.payload).at("options");
        invocation.responder.resolve("/home/a/backup.json");
    }));
    // A second registration under the same key is refused and leaves the first handler in place.
    EXPECT_FALSE(router.add_builtin("plugin:dialog|open", [](Invocation&, const CallerContext&) {}));
    router.route(answers.invocation("plugin:dialog|open", {{"options", {{"multiple", false}}}}), main_window);
    ASSERT_EQ(answers.received.size(), 1u);
    EXPECT_TRUE(answers.received[0].ok);
    EXPECT_EQ(answers.received[0].value, "/home/a/backup.json");
    EXPECT_EQ(options, (Json{{"multiple", false}}));
    EXPECT_TRUE(commands_seen.empty());
}

TEST_F(RouterTest, ABuiltinMayKeepItsResponderAndAnswerLater) {
    std::optional<Responder> kept;
    router.add_builtin("plugin:dialog|save", [&](Invocation& invocation, const CallerContext&) {
        // Moving the responder out leaves a moved-from one that counts as answered, so route()
        // adds no "gave no answer" and nothing reaches the sink yet.
        kept.emplace(std::move(invocation.responder));
    });
    router.route(answers.invocation("plugin:dialog|save"), main_window);
    EXPECT_TRUE(answers.received.empty());
    kept->resolve(nullptr);
    // Only the first late answer, nullptr, is delivered; "late" is dropped.
    kept->resolve("late");
    ASSERT_EQ(answers.received.size(), 1u);
    EXPECT_TRUE(answers.received[0].ok);
    EXPECT_EQ(answers.received[0].value, nullptr);
}

// A handler that moves the responder out and answers through it leaves the router nothing to
// answer: the moved-from responder counts as answered.
TEST_F(RouterTest, AResponderMovedOutAndAnsweredIsAnsweredOnce) {
    router.add_builtin("plugin:dialog|open", [](Invocation& invocation, const CallerContext&) {
        Responder moved(std::move(invocation.responder));
        moved.resolve("/home/a/backup.json");
    });
    router.add_builtin("plugin:dialog|save", [](Invocation& invocation, const CallerContext&) {
        Responder moved(nullptr);
        moved = std::move(invocation.responder);
        moved.reject("cancelled");
    });
    StateRegistry registry;
    // A separate router gets a command handler that moves the responder out, covering the
    // application path alongside the two built-ins.
    Router moving(resolved_permission_list(), registry);
    moving.set_command_handler([](Invocation& invocation, StateRegistry&) {
        Responder moved(std::move(invocation.responder));
        moved.resolve(Json::array({"Ada"}));
        return true;
    });
    struct Case {
        Router* router;
        const char* name;
        bool ok;
        Json value;
    };
    const Case cases[] = {
        {&router, "plugin:dialog|open", true, "/home/a/backup.json"},
        {&router, "plugin:dialog|save", false, "cancelled"},
        {&moving, "get_students", true, Json::array({"Ada"})},
    };
    for (const auto& c : cases) {
        Answers one;
        c.router->route(one.invocation(c.name), main_window);
        ASSERT_EQ(one.received.size(), 1u) << c.name;
        EXPECT_EQ(one.received[0].ok, c.ok) << c.name;
        EXPECT_EQ(one.received[0].value, c.value) << c.name;
    }
}

TEST_F(RouterTest, AllowedBuiltinsWithoutBehaviourAreClearlyRefused) {
    // This handler answers nothing; like the listed keys with no handler at all, it gets "is not
    // available in this application" rather than "gave no answer".
    router.add_builtin("plugin:dialog|message", [](Invocation&, const CallerContext&) {});
    for (const char* name : {"plugin:app|version", "plugin:window|title", "plugin:dialog|message"}) {
        Answers one;
        router.route(one.invocation(name), main_window);
        ASSERT_EQ(one.received.size(), 1u) << name;
        EXPECT_FALSE(one.received[0].ok);
        EXPECT_EQ(one.received[0].value, "Command " + std::string(name) + " is not available in this application");
    }
}

TEST_F(RouterTest, CallsFromOutsideOurTopFrameAreRefused) {
    int ran = 0;
    router.add_builtin("plugin:dialog|open", [&](Invocation& invocation, const CallerContext&) {
        ++ran;
        invocation.responder.resolve(nullptr);
    });
    // Both flags must be true; with either one false, application commands and built-ins alike are
    // refused with the ACL text.
    const CallerContext outsiders[] = {
        {"main", false, true},   // another origin in the top frame
        {"main", true, false},   // a frame inside our page (it has no token)
        {"main", false, false},
    };
    for (const auto& caller : outsiders) {
        for (const char* name : {"get_students", "plugin:dialog|open"}) {
            Answers one;
            router.route(one.invocation(name), caller);
            ASSERT_EQ(one.received.size(), 1u);
            EXPECT_FALSE(one.received[0].ok);
            EXPECT_EQ(one.received[0].value, "Command " + std::string(name) + " not allowed by ACL");
        }
    }
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(commands_seen.empty());
}

// The list's window rule binds built-ins only; the application's commands carry no permissions.
TEST_F(RouterTest, TheWindowRuleBindsBuiltinsOnly) {
    // A window labelled "other" with both flags set: the built-in is refused by the list, while
    // the application command still runs.
    const CallerContext other{"other", true, true};
    router.route(answers.invocation("plugin:dialog|open"), other);
    router.route(answers.invocation("get_students"), other);
    ASSERT_EQ(answers.received.size(), 2u);
    EXPECT_EQ(answers.received[0].value, "Command plugin:dialog|open not allowed by ACL");
    EXPECT_TRUE(answers.received[1].ok);
}

}  // namespace
}  // namespace lq::shell
