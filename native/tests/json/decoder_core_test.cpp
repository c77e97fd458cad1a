// The shared decoder core on a record of its own: the nesting limit counts decoded records and
// lists only, never skipped values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/fields.h"

namespace {

// One text field and one optional list: decoding takes a level for the record and another for the
// list, and the defaulted == compares whole results.
struct Probe {
    std::string name;
    std::optional<std::vector<std::string>> tags;
    bool operator==(const Probe&) const = default;
};

}  // namespace

namespace lq::json {
// Fields are listed name then tags, the order in which a record written as a list is read; "struct
// Probe" is the name that refusals quote.
template <>
const RecordShape& record_shape<Probe>() {
    static constexpr FieldShape fields[] = {field<&Probe::name>("name"), field<&Probe::tags>("tags")};
    static constexpr RecordShape shape = record("struct Probe", fields);
    return shape;
}
}  // namespace lq::json

namespace {

using lq::json::decode_document;

// Limit 2 fits the record and its list; limit 1 refuses the list opening at column 20; limit 0
// refuses even the record's brace at column 1.
TEST(DecoderCore, NestingLimitCountsDecodedLevels) {
    const char* text = R"({"name":"n","tags":["a"]})";
    const auto two = decode_document<Probe>(text, 2);
    ASSERT_TRUE(two.has_value()) << two.error().text();
    EXPECT_EQ(*two, (Probe{"n", std::vector<std::string>{"a"}}));

    const auto one = decode_document<Probe>(text, 1);
    ASSERT_FALSE(one.has_value());
    EXPECT_EQ(one.error().text(), "recursion limit exceeded at line 1 column 20");

    const auto none = decode_document<Probe>(text, 0);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().text(), "recursion limit exceeded at line 1 column 1");
}

// The deep value under the unknown key "x" is skipped, so limit 1 still decodes, and the absent
// tags stay nullopt.
TEST(DecoderCore, SkippedValuesDoNotCountAgainstTheLimit) {
    const auto result = decode_document<Probe>(R"({"x":[[[[{"y":[[]]}]]]],"name":"n"})", 1);
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, (Probe{"n", std::nullopt}));
}

// ["n"] fills one of two fields; in the list, ["b",[]] decodes by position, so 7 is the first
// refusal.
TEST(DecoderCore, NamesComeFromTheRecordShape) {
    const auto wrong = decode_document<Probe>("[\"n\"]", 8);
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().text(), "invalid length 1, expected struct Probe with 2 elements at line 1 column 5");
    const auto list = decode_document<std::vector<Probe>>(R"([{"name":"a"},["b",[]],7])", 8);
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().text(), "invalid type: integer `7`, expected struct Probe at line 1 column 24");
}

}  // namespace
