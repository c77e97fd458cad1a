// UTF-8 validation, White_Space trimming, ASCII case folding and the OS error text.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/files/os_error.h"
#include "common/text/ascii_case.h"
#include "common/text/utf8_check.h"
#include "common/text/white_space.h"

namespace lq {
namespace {

using files::os_error_text;
using text::equals_ignoring_ascii_case;
using text::is_valid_utf8;
using text::trim_white_space;

TEST(Utf8Check, AcceptsShortestFormsOnly) {
    const std::vector<std::string> valid = {
        "", "plain ASCII \x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf",
        "\xee\x80\x80", "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf",
        std::string("nul \0 inside", 12)};
    for (const auto& text : valid) EXPECT_TRUE(is_valid_utf8(text)) << testing::PrintToString(text);

    const std::vector<std::string> invalid = {
        "\x80",              // lone continuation byte
        "\xc0\xaf",          // overlong
        "\xc1\xbf",          // overlong
        "\xe0\x9f\xbf",      // overlong three-byte form
        "\xed\xa0\x80",      // surrogate U+D800
        "\xed\xbf\xbf",      // surrogate U+DFFF
        "\xf0\x8f\xbf\xbf",  // overlong four-byte form
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xf5\x80\x80\x80",  // lead byte out of range
        "\xff",
        "\xe2\x82",          // cut short
        "ok\xe2\x82",        // cut short at the end
        "\xc3\x28",          // continuation missing
        "\xe2\x28\xa1",
    };
    for (const auto& text : invalid) EXPECT_FALSE(is_valid_utf8(text)) << testing::PrintToString(text);
}

TEST(WhiteSpace, TrimsExactlyTheWhiteSpaceSet) {
    const std::vector<std::string> white = {
        "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00a0", "\u1680", "\u2000", "\u2005",
        "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    for (const auto& w : white) {
        EXPECT_EQ(trim_white_space(w + w + "a b" + w), "a b") << testing::PrintToString(w);
        EXPECT_EQ(trim_white_space(w), "") << testing::PrintToString(w);
    }
    // Look-alikes that are not White_Space stay.
    const std::vector<std::string> kept = {"\u200b", "\u180e", "\ufeff", "\u2060", "\u001c",
                                           "\u00ad"};
    for (const auto& k : kept) {
        EXPECT_EQ(trim_white_space(" " + k + "a" + k + " "), k + "a" + k) << testing::PrintToString(k);
    }
    EXPECT_EQ(trim_white_space(""), "");
    EXPECT_EQ(trim_white_space("\xe2\x80"), "\xe2\x80");  // a cut-off sequence is not trimmed
}

TEST(WhiteSpace, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(equals_ignoring_ascii_case("TrUe", "tRuE"));
    EXPECT_TRUE(equals_ignoring_ascii_case("", ""));
    EXPECT_TRUE(equals_ignoring_ascii_case("a1-\xc3\xa9", "A1-\xc3\xa9"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xc3\xa9", "\xc3\x89"));  // é and É
    EXPECT_FALSE(equals_ignoring_ascii_case("true", "true "));
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));  // 0x5B and 0x7B differ by 0x20 too
    EXPECT_FALSE(equals_ignoring_ascii_case("@", "`"));
}

TEST(OsError, MessageThenNumber) {
    EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
    EXPECT_EQ(os_error_text(EISDIR), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace lq
