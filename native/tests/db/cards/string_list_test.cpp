// Stored choice and accepted-answer lists: a JSON array of strings, only white space after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cards/card_text_reader.h"

namespace {

using lq::db::parse_string_list;

TEST(StringList, ReadsArraysOfStrings) {
    // Accepted: an empty array gives an empty list, empty strings are kept, escapes are decoded
    // and white space around tokens, newlines included, is ignored.
    const struct {
        const char* input;
        std::vector<std::string> expected;
    } cases[] = {
        {"[]", {}},
        {R"(["*True","False"])", {"*True", "False"}},
        {" [ \"a\" ,\n\"\" , \"\\u00e9\\\"\" ] \r\n", {"a", "", "\xc3\xa9\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = parse_string_list(c.input);
        ASSERT_TRUE(result.has_value()) << result.error().text();
        EXPECT_EQ(*result, c.expected);
    }
}

TEST(StringList, RefusesAnythingElse) {
    // Anything but one array of strings is refused, in the same message style as the card reader.
    // In not json the n starts the literal null and the o at column 2 breaks it; an object is
    // reported at column 0, before its brace.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"null", "invalid type: null, expected a sequence at line 1 column 4"},
        {R"({"a":1})", "invalid type: map, expected a sequence at line 1 column 0"},
        {"[1,2]", "invalid type: integer `1`, expected a string at line 1 column 2"},
        {R"(["a"] ["b"])", "trailing characters at line 1 column 7"},
        {R"(["a",])", "trailing comma at line 1 column 6"},
        {R"(["a")", "EOF while parsing a list at line 1 column 4"},
        {R"(["a",)", "EOF while parsing a value at line 1 column 5"},
        {"not json", "expected ident at line 1 column 2"},
        {"*", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = parse_string_list(c.input);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().text(), c.expected);
    }
}

}  // namespace
