/*
 * Checks run_on_startup_thread, which runs a task on a separate thread with a given name and stack
 * size and returns an expected-like result. An exception thrown by the task comes back as
 * task_failed carrying its message, and a stack that cannot be set up comes back as cannot_start.
 * Also checks that with_bridge_token replaces every placeholder in a script with the quoted token.
 */
#include <pthread.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "shell/core/scripts.h"
#include "shell/core/startup_thread.h"

namespace lq::shell {
namespace {

TEST(StartupThread, RunsTheTaskOnANamedThreadWithTheGivenStack) {
    std::size_t stack = 0;
    std::array<char, 16> name{};
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    // 0x800000 bytes is 8 MiB; the task records its own thread, stack size and name for checking
    // after it returns.
    auto ran = run_on_startup_thread("gen-manifest", 0x800000, [&] {
        other_thread = !pthread_equal(caller, pthread_self());
        pthread_attr_t attr;
        // ASSERT inside the lambda only returns from the task, and the outer checks then fail on
        // the values left unset.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        // Linux thread names hold at most 15 characters plus the terminator, so a 16-byte buffer
        // fits; "gen-manifest" is 12.
        pthread_getname_np(pthread_self(), name.data(), name.size());
    });
    ASSERT_TRUE(ran.has_value());
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack, 0x800000u);
    // The stack may be rounded up by the system, so up to 64 KiB (0x10000) over the request is
    // accepted.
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
    // A one-byte stack is far below the system's minimum, so the thread cannot start and the cause
    // text must be filled in.
    auto ran = run_on_startup_thread("tiny", 1, [] {});
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().kind, StartupThreadFailure::Kind::cannot_start);
    EXPECT_FALSE(ran.error().cause.empty());
}

TEST(Scripts, TheBridgeTokenReplacesEveryPlaceholder) {
    const std::string script = with_bridge_token(global_script_interface(), "0123abcd");
    EXPECT_EQ(script.find(kBridgeTokenPlaceholder), std::string::npos);
    EXPECT_NE(script.find("'0123abcd'"), std::string::npos);
    // The replacement itself contains the placeholder, yet each original occurrence is replaced
    // once and the result is not rescanned.
    EXPECT_EQ(with_bridge_token("a @LQ_BRIDGE_TOKEN@ b @LQ_BRIDGE_TOKEN@", "@LQ_BRIDGE_TOKEN@x"),
              "a @LQ_BRIDGE_TOKEN@x b @LQ_BRIDGE_TOKEN@x");
}

}  // namespace
}  // namespace lq::shell
