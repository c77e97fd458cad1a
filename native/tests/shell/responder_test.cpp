/*
 * Checks that a Responder hands at most one answer to its sink, across moves by construction and
 * by assignment. A moved-from responder reports answered() and drops later resolve or reject
 * calls. The target takes over the sink, or the answered state if an answer was already given.
 * Assigning over a responder drops its old sink without calling it. A shared_ptr captured by the
 * sink's lambda acts as a counter: its use_count shows whether the sink was handed over, copied or
 * released.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shell/core/invocation.h"

namespace lq::shell {
namespace {

// One call to the sink: ok is true for resolve and false for reject.
struct Answer {
    bool ok;
    Json value;
};

// A sink that records its answers and holds `owner`, so that a test sees who still holds it.
Responder recording(std::vector<Answer>& received, const std::shared_ptr<int>& owner) {
    // owner is captured by value, so each live copy of the lambda adds one to its use_count;
    // received is captured by reference and must outlive the responder.
    return Responder([&received, owner](bool ok, Json value) { received.push_back({ok, std::move(value)}); });
}

// Moving by construction and by assignment.
const std::vector<std::pair<const char*, Responder (*)(Responder&)>> moves = {
    {"construct", [](Responder& from) { return Responder(std::move(from)); }},
    {"assign",
     [](Responder& from) {
         // Starting from a responder built from nullptr makes the assignment operator, not the
         // constructor, carry the sink across.
         Responder to(nullptr);
         to = std::move(from);
         return to;
     }},
};

TEST(Responder, AMoveLeavesTheSourceAnsweredAndWithoutTheSink) {
    for (const auto& [how, move] : moves) {
        std::vector<Answer> received;
        auto owner = std::make_shared<int>(0);
        Responder source = recording(received, owner);
        // Taken after source is built, so it already counts the sink's reference; an unchanged
        // count after the move means the lambda was moved, not copied.
        const long holders = owner.use_count();
        {
            Responder target = move(source);
            EXPECT_TRUE(source.answered()) << how;
            EXPECT_FALSE(target.answered()) << how;
            EXPECT_EQ(owner.use_count(), holders) << how;  // handed over, not copied

            // Neither call may reach the sink: the moved-from responder counts as answered.
            source.resolve("from the moved-from one");
            source.reject("from the moved-from one");
            EXPECT_TRUE(received.empty()) << how;

            // Only the first answer goes through; the reject after it is dropped.
            target.resolve(2);
            target.reject("later");
            ASSERT_EQ(received.size(), 1u) << how;
            EXPECT_TRUE(received[0].ok) << how;
            EXPECT_EQ(received[0].value, 2) << how;
        }
        // The target held the sink alone: with it gone, nothing holds the sink's state.
        EXPECT_EQ(owner.use_count(), holders - 1) << how;
    }
}

TEST(Responder, AnAnsweredResponderStaysAnsweredWhenMoved) {
    for (const auto& [how, move] : moves) {
        std::vector<Answer> received;
        Responder source = recording(received, std::make_shared<int>(0));
        // The answer is given before the move, so the target inherits an answered state and its
        // later resolve is dropped.
        source.reject("first");
        Responder target = move(source);
        EXPECT_TRUE(target.answered()) << how;
        EXPECT_TRUE(source.answered()) << how;
        target.resolve("second");
        ASSERT_EQ(received.size(), 1u) << how;
        EXPECT_EQ(received[0].value, "first") << how;
    }
}

TEST(Responder, AssigningOverAResponderReleasesItsSinkUnanswered) {
    std::vector<Answer> replaced;
    std::vector<Answer> kept;
    auto replaced_owner = std::make_shared<int>(0);
    Responder target = recording(replaced, replaced_owner);
    Responder source = recording(kept, std::make_shared<int>(0));
    const long holders = replaced_owner.use_count();
    target = std::move(source);
    // One fewer holder means target's old sink was destroyed by the assignment, and replaced
    // staying empty shows it was never called.
    EXPECT_EQ(replaced_owner.use_count(), holders - 1);
    target.resolve(true);
    EXPECT_TRUE(replaced.empty());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value, true);
}

}  // namespace
}  // namespace lq::shell
