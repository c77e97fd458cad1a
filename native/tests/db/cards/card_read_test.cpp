// The card text of the card commands: accepted forms and every refusal with its exact text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "db/cards/card_text_reader.h"

namespace {

using lq::db::IncomingCard;
using lq::db::parse_incoming_card;

// One refusal case: a label for SCOPED_TRACE, the text given to the reader, and the full message
// expected back, position included.
struct ErrorCase {
    const char* name;
    std::string_view input;
    const char* expected;
};

const ErrorCase kErrors[] = {
    {"empty text", "", "EOF while parsing a value at line 1 column 0"},
    {"missing q", "{}", "missing field `q` at line 1 column 2"},
    {"missing q with other fields", "{\"a\":\"x\",\"choices\":null}\n", "missing field `q` at line 1 column 24"},
    {"q null", "{\"q\":null}", "invalid type: null, expected a string at line 1 column 9"},
    {"q a number", "{\"q\":12}", "invalid type: integer `12`, expected a string at line 1 column 7"},
    {"q a float", "{\"q\":-1.5}", "invalid type: floating point `-1.5`, expected a string at line 1 column 9"},
    {"q a boolean", "{\"q\":true}", "invalid type: boolean `true`, expected a string at line 1 column 9"},
    {"q an object", "{\"q\": {\"x\":1}}", "invalid type: map, expected a string at line 1 column 6"},
    {"a a number", "{\"q\":\"x\",\"a\":0}", "invalid type: integer `0`, expected a string at line 1 column 14"},
    {"choices a string", "{\"q\":\"x\",\"choices\":\"a\"}", "invalid type: string \"a\", expected a sequence at line 1 column 22"},
    {"choices an object", "{\"q\":\"x\",\"choices\":{}}", "invalid type: map, expected a sequence at line 1 column 19"},
    {"choices element a number", "{\"q\":\"x\",\"choices\":[\"a\",1]}", "invalid type: integer `1`, expected a string at line 1 column 25"},
    {"choices element null", "{\"q\":\"x\",\"choices\":[null]}", "invalid type: null, expected a string at line 1 column 24"},
    {"choices trailing comma", "{\"q\":\"x\",\"choices\":[\"a\",]}", "trailing comma at line 1 column 25"},
    {"choices missing comma", "{\"q\":\"x\",\"choices\":[\"a\" \"b\"]}", "expected `,` or `]` at line 1 column 25"},
    {"subject_id a number", "{\"q\":\"x\",\"subject_id\":7}", "invalid type: integer `7`, expected a string at line 1 column 23"},
    {"duplicate subject_id after null", "{\"q\":\"x\",\"subject_id\":null,\"subject_id\":\"s\"}", "duplicate field `subject_id` at line 1 column 39"},
    {"duplicate q before its value", "{\"q\":\"x\",\"q\" 5", "duplicate field `q` at line 1 column 13"},
    {"array of four", "[\"x\",null,null,null]", "invalid length 4, expected struct IncomingCard with 5 elements at line 1 column 20"},
    {"empty array", "[]", "invalid length 0, expected struct IncomingCard with 5 elements at line 1 column 2"},
    {"array of six", "[\"x\",null,null,null,null,\"extra\"]", "trailing characters at line 1 column 26"},
    {"array with a wrong kind", "[\"x\",null,5,null,null]", "invalid type: integer `5`, expected a sequence at line 1 column 11"},
    {"array q null", "[null,null,null,null,null]", "invalid type: null, expected a string at line 1 column 5"},
    {"top-level number", "5", "invalid type: integer `5`, expected struct IncomingCard at line 1 column 1"},
    {"top-level string", "\"q\"", "invalid type: string \"q\", expected struct IncomingCard at line 1 column 3"},
    {"top-level boolean", " false ", "invalid type: boolean `false`, expected struct IncomingCard at line 1 column 6"},
    {"top-level null", "null", "invalid type: null, expected struct IncomingCard at line 1 column 4"},
    {"trailing characters", "{\"q\":\"x\"} x", "trailing characters at line 1 column 11"},
    {"trailing second value", "{\"q\":\"x\"}\n{}", "trailing characters at line 2 column 1"},
    {"byte-order mark", "\xef""\xbb""\xbf""{\"q\":\"x\"}", "expected value at line 1 column 1"},
    {"key not a string", "{q:\"x\"}", "key must be a string at line 1 column 2"},
    {"bad escape in q", "{\"q\":\"\\a\"}", "invalid escape at line 1 column 8"},
    {"raw control in q", "{\"q\":\"a\rb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
    {"lone surrogate in q", "{\"q\":\"\\uDD1E\"}", "lone leading surrogate in hex escape at line 1 column 12"},
    {"unknown key value malformed", "{\"q\":\"x\",\"extra\":[1,{\"a\":]}", "expected value at line 1 column 26"},
    {"unknown key value truncated", "{\"q\":\"x\",\"extra\":{\"a\":[", "EOF while parsing a list at line 1 column 23"},
    {"EOF inside the object", "{\"q\":\"x\"", "EOF while parsing an object at line 1 column 8"},
    {"EOF inside choices", "{\"q\":\"x\",\"choices\":[\"a\"", "EOF while parsing a list at line 1 column 23"},
    {"EOF after a comma between members", "{\"q\":\"x\",", "EOF while parsing a value at line 1 column 9"},
    {"EOF after a comma in choices", "{\"q\":\"x\",\"choices\":[\"a\",", "EOF while parsing a value at line 1 column 24"},
    {"EOF after a comma in the array form", "[\"x\",", "EOF while parsing a value at line 1 column 5"},
};

// The array form must hold exactly five elements: four or none give an invalid length message at
// the closing bracket, while a sixth is reported as trailing characters. A key given twice is
// refused even when its first value was null, and the second q is refused before the missing colon
// after it is noticed.
TEST(CardRead, EachRefusalHasItsExactTextAndPosition) {
    for (const ErrorCase& c : kErrors) {
        // SCOPED_TRACE tags any failure below with the case label, so a failing entry can be found
        // in the table.
        SCOPED_TRACE(c.name);
        const auto result = parse_incoming_card(c.input);
        // A failing ASSERT returns from the whole test, so error() is never read from a result
        // that holds a card.
        ASSERT_FALSE(result.has_value());
        // The whole text, position included, must match character for character; a change in
        // wording or in column counting fails here.
        EXPECT_EQ(result.error().text(), c.expected);
    }
}

// Builds a card with only q set; every other field keeps its default, which the tests below expect
// for keys that are missing or null.
IncomingCard card(std::string q) {
    IncomingCard out;
    out.q = std::move(q);
    return out;
}

TEST(CardRead, ObjectWithEveryField) {
    const auto result = parse_incoming_card(
        R"({"q":"Is it?","a":" yes ","choices":["*True","False",""],"subject_id":"sub","student_id":"stu"})");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    IncomingCard expected = card("Is it?");
    expected.a = " yes ";
    expected.choices = std::vector<std::string>{"*True", "False", ""};
    expected.subject_id = "sub";
    expected.student_id = "stu";
    EXPECT_EQ(*result, expected);
}

TEST(CardRead, MissingKeysAndNullsAreAbsent) {
    // Each input gives the same card as card(q): an empty q is accepted, a null value equals a
    // missing key, key order does not matter, and white space between tokens, tabs and carriage
    // returns included, is ignored.
    const struct {
        const char* input;
        IncomingCard expected;
    } cases[] = {
        {R"({"q":""})", card("")},
        {R"({"a":null,"choices":null,"subject_id":null,"student_id":null,"q":"x"})", card("x")},
        {R"(["x",null,null,null,null])", card("x")},
        {" \t\r\n[ \"x\" , null,null ,null, null ] \n\t", card("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = parse_incoming_card(c.input);
        ASSERT_TRUE(result.has_value()) << result.error().text();
        EXPECT_EQ(*result, c.expected);
    }
}

TEST(CardRead, ArrayFormFillsFieldsInOrder) {
    // The array form fills q, a, choices, subject_id and student_id by position; an empty array
    // for choices gives an empty list, not an absent one.
    const auto result = parse_incoming_card(R"(["q1","a1",[],"s1","t1"])");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    IncomingCard expected = card("q1");
    expected.a = "a1";
    expected.choices = std::vector<std::string>{};
    expected.subject_id = "s1";
    expected.student_id = "t1";
    EXPECT_EQ(*result, expected);
}

// Keys other than the five are skipped whatever their value or depth, may repeat (extra appears
// twice), and near-names such as Q or student fill nothing. Skipped values must still be complete
// JSON, as the malformed and truncated unknown-key refusals in the table show.
TEST(CardRead, UnknownKeysAreSkippedAtAnyDepthAndMayRepeat) {
    const auto result = parse_incoming_card(
        R"({"id":"ignored","q":"x","Q":5,"extra":{"a":[1,-2.5e-3,{"b":[true,false,null,"\uDC00"]}],"c":{}},)"
        R"("extra":[[[[[]]]]],"student":"y"})");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, card("x"));
}

TEST(CardRead, KeysMatchAfterEscapesAndCaseSensitively) {
    // Keys are compared after their escapes are decoded, so an escaped spelling of q or subject_id
    // fills that field.
    const auto escaped = parse_incoming_card(R"({"\u0071":"x","subject\u005fid":"s"})");
    ASSERT_TRUE(escaped.has_value()) << escaped.error().text();
    EXPECT_EQ(escaped->q, "x");
    EXPECT_EQ(escaped->subject_id, "s");

    // Matching is case-sensitive: Q is an unknown key, and the refusal for the missing q comes at
    // the end of the text, column 9.
    const auto upper = parse_incoming_card(R"({"Q":"x"})");
    ASSERT_FALSE(upper.has_value());
    EXPECT_EQ(upper.error().text(), "missing field `q` at line 1 column 9");
}

TEST(CardRead, StringEscapesDecode) {
    const auto result = parse_incoming_card(
        R"({"q":"\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\uD83D\uDE00\u0000end"})");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    using namespace std::string_literals;
    // The s suffix builds a std::string with its full length, keeping the embedded NUL; a plain
    // const char* would end at it and leave out end.
    EXPECT_EQ(result->q, "\"\\/\b\f\n\r\tA\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\0end"s);
}

TEST(CardRead, RawNonAsciiAndDelAreKept) {
    // Raw bytes outside the ASCII control range, DEL among them, pass through unchanged, while a
    // raw carriage return is refused, as the table shows.
    const auto result = parse_incoming_card("{\"q\":\"caf\xc3\xa9 \x7f \xe2\x82\xac\"}");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(result->q, "caf\xc3\xa9 \x7f \xe2\x82\xac");
}

TEST(CardRead, MillionOpenBracketsInAnUnknownKeyAreRefusedCleanly) {
    // One million unclosed brackets: the reader reads to the end and reports EOF rather than
    // stopping at a nesting limit, so on this single line the column equals the text size.
    const std::string text = "{\"q\":\"x\",\"deep\":" + std::string(1'000'000, '[');
    const auto result = parse_incoming_card(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), "EOF while parsing a list at line 1 column " + std::to_string(text.size()));
}

TEST(CardRead, MillionNestedArraysAndObjectsInAnUnknownKeyAreSkipped) {
    std::string deep;
    // Each step adds one array and one object level, so 500,000 steps nest a million levels; they
    // must be skipped and q, which follows them, still read.
    for (int i = 0; i < 500'000; ++i) deep += "[{\"k\":";
    deep += "null";
    for (int i = 0; i < 500'000; ++i) deep += "}]";
    const auto result = parse_incoming_card("{\"deep\":" + deep + ",\"q\":\"x\"}");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, card("x"));
}

}  // namespace
