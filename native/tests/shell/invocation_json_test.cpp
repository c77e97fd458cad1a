/*
 * Tests the depth guard and the parser for invocation JSON. nests_deeper_than counts bracket depth
 * outside string literals. parse_invocation_json accepts text nested up to json::kNestingLimit,
 * reports too_deep for anything deeper and not_json for other malformed text. The million-bracket
 * cases show the depth refusal wins even where the text is also unclosed, or the deep part sits
 * inside a larger object.
 */
#include "shell/core/invocation_json.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace lq::shell {
namespace {

// Reserving part.size() * times keeps the million-fold repeats below to a single allocation.
std::string repeat(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

// `levels` arrays inside one another, closed.
std::string arrays(std::size_t levels) { return repeat("[", levels) + repeat("]", levels); }

// Depth is the number of open brackets at the deepest point, and the result says whether it
// exceeds limit: [[]] reaches 2, so limit 1 is exceeded. A closing bracket at depth 0 is ignored,
// so ]]]][[ reaches 2 and ]]]][[[ reaches 3. Escaped quotes do not end a string, but an escaped
// backslash does let the next quote end it, so the following [[]] reaches depth 3.
TEST(InvocationNesting, CountsArraysAndObjectsOutsideStrings) {
    struct Case {
        std::string text;
        std::size_t limit;
        bool deeper;
    };
    const Case cases[] = {
        {"", 0, false},
        {"42", 0, false},
        {"[]", 0, true},
        {"[]", 1, false},
        {"[[]]", 1, true},
        {"[[],[],{}]", 1, true},
        {"[1,[2],{\"a\":3}]", 2, false},
        {R"({"a":{"b":[1]}})", 2, true},
        {R"({"a":{"b":[1]}})", 3, false},
        // Brackets inside strings, escaped quotes and escaped backslashes.
        {R"(["[[[[{{{{"])", 1, false},
        {R"(["\"[[[["])", 1, false},
        {R"(["\\",[[]]])", 2, true},
        {R"(["\\\"[[",[]])", 2, false},
        {R"(["\u005b[[["])", 1, false},
        // Siblings do not add up; stray closing brackets open nothing.
        {"[][][][]", 1, false},
        {"]]]][[", 2, false},
        {"]]]][[[", 2, true},
        // Unclosed.
        {"[[[", 2, true},
        {"[\"[[[", 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper) << c.text << " / " << c.limit;
}

TEST(InvocationJson, ReadsUpToTheLimitAndRefusesOneLevelMore) {
    // Exactly kNestingLimit levels, of arrays or of objects, still parses.
    auto at_limit = parse_invocation_json(arrays(json::kNestingLimit));
    ASSERT_TRUE(at_limit);
    EXPECT_TRUE(at_limit->is_array());
    const std::string object_at_limit = repeat(R"({"a":)", json::kNestingLimit) + "1" +
                                        repeat("}", json::kNestingLimit);
    EXPECT_TRUE(parse_invocation_json(object_at_limit));

    // One level more is refused as too_deep, not as a parse failure.
    for (const std::string& text : {arrays(json::kNestingLimit + 1),
                                    repeat(R"({"a":)", json::kNestingLimit + 1) + "1" +
                                        repeat("}", json::kNestingLimit + 1)}) {
        auto refused = parse_invocation_json(text);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), InvocationJsonError::too_deep);
    }
}

TEST(InvocationJson, RefusesAMillionBracketsClosedOrNotWhereverTheyStand) {
    const std::size_t million = 1'000'000;
    const std::string closed = arrays(million), unclosed = repeat("[", million);
    const std::string texts[] = {
        closed,
        unclosed,
        R"({"command":"x","args":)" + closed + "}",
        R"({"command":"x","args":)" + unclosed,
        R"({"command":"x","args":{},"other":)" + closed + "}",
        repeat(R"({"a":)", million) + "1" + repeat("}", million),
    };
    for (const auto& text : texts) {
        auto refused = parse_invocation_json(text);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), InvocationJsonError::too_deep);
    }
    // The same brackets inside a string are text.
    auto inside = parse_invocation_json("[\"" + closed + "\"]");
    ASSERT_TRUE(inside);
    EXPECT_EQ((*inside)[0].get_ref<const std::string&>().size(), 2 * million);
}

TEST(InvocationJson, AnythingElseThatIsNoJsonIsNotJson) {
    // Empty input, trailing commas, missing colons, unterminated strings, an extra closing bracket
    // and two top-level values all give not_json. None of them is deep.
    for (const char* text : {"", "not json", "{\"a\":", "[1,]", "{\"a\" 1}", "\"unterminated", "[]]", "1 2"}) {
        auto refused = parse_invocation_json(text);
        ASSERT_FALSE(refused) << text;
        EXPECT_EQ(refused.error(), InvocationJsonError::not_json) << text;
    }
    // The escaped NUL becomes a real byte in the string. dump reproduces the input exactly, with
    // keys in their written order, b before a.
    auto value = parse_invocation_json(R"({"token":"t","command":"get\u0000x","args":{"b":1,"a":[true,null]}})");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["command"].get<std::string>(), std::string("get\0x", 5));
    EXPECT_EQ(value->dump(), R"({"token":"t","command":"get\u0000x","args":{"b":1,"a":[true,null]}})");
}

}  // namespace
}  // namespace lq::shell
