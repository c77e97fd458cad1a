// How found values are named inside "invalid type" and "invalid value" messages.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/value_description.h"

namespace {

using lq::json::describe_string;
using lq::json::format_double;

// Shortest digits that read back to the same double, always with a .0 or an exponent so the text
// reads as a float: plain from 0.0001 up to 1e15, an exponent below and above that (0.00001 gives
// 1e-5, 1e16 gives 1e16); negative zero keeps its sign.
TEST(FormatDouble, ShortestFormWithPointOrExponent) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1.5, "1.5"},
        {-1.25, "-1.25"},
        {123.456, "123.456"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1e-5"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.2345e20, "1.2345e20"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(format_double(c.value), c.expected);
    }
}

TEST(DescribeString, QuotedWithBackslashesAndControlsEscaped) {
    using namespace std::string_literals;
    EXPECT_EQ(describe_string(""), "string \"\"");
    EXPECT_EQ(describe_string("a\"b\\c'd/"), "string \"a\\\"b\\\\c'd/\"");
    EXPECT_EQ(describe_string("\n\r\t\0\x1b\x7f"s), "string \"\\n\\r\\t\\0\\u{1b}\\u{7f}\"");
    EXPECT_EQ(describe_string("it's \xc2\x85 \xc3\xa9"), "string \"it's \\u{85} \xc3\xa9\"");
    EXPECT_EQ(describe_string("caf\xc3\xa9"), "string \"caf\xc3\xa9\"");
}

}  // namespace
