// The one writer's texts against the general-purpose library's (nlohmann::ordered_json, whose
// bytes and words the program has always given): every byte string of a large random mix of
// good and broken UTF-8, every escape, written with each rule for bad bytes; and general values.
#include "json/writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/text/text_buffer.h"
#include "json/value_writer.h"

namespace lq::json {
namespace {

using Json = nlohmann::ordered_json;

std::string written(std::string_view text, InvalidUtf8 rule) {
    std::string out;
    if (auto fault = append_string(out, text, rule)) return "refused: " + fault_text(*fault);
    return out;
}

std::string general(std::string_view text, InvalidUtf8 rule) {
    const Json value = std::string(text);
    if (rule == InvalidUtf8::replace) return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    try {
        return value.dump();
    } catch (const Json::exception& error) {
        return std::string("refused: ") + error.what();
    }
}

// Bytes that make up good and broken sequences: ASCII (escaped and plain), every kind of lead
// byte, continuation bytes at both ends of their range, and the bounds that shortest forms,
// surrogates and the last code point set.
std::vector<std::string> byte_pieces() {
    return {"a", "\"", "\\", "/", "\x7f", "\x01", "\n", "\x1f", " ", "\x80", "\x8f", "\x90", "\x9f", "\xa0",
            "\xbf", "\xc0", "\xc1", "\xc2", "\xdf", "\xe0", "\xe1", "\xec", "\xed", "\xee", "\xef", "\xf0",
            "\xf1", "\xf3", "\xf4", "\xf5", "\xfe", "\xff", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
            "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf", "plain text run", std::string(1, '\0')};
}

TEST(Writer, TextsAsTheGeneralLibraryWritesThemWithEitherRule) {
    const std::vector<std::string> pieces = byte_pieces();
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 9); n > 0; --n) text += pieces[random() % pieces.size()];
        SCOPED_TRACE(::testing::PrintToString(text));
        for (InvalidUtf8 rule : {InvalidUtf8::refuse, InvalidUtf8::replace}) {
            ASSERT_EQ(written(text, rule), general(text, rule));
        }
    }
    // Into the large text buffer as into a string.
    text::TextBuffer buffer;
    const std::string mixed = "x\xe2\x82\"\xf0\x80\x80y";
    EXPECT_FALSE(append_string(buffer, mixed, InvalidUtf8::replace));
    EXPECT_EQ(buffer.view(), written(mixed, InvalidUtf8::replace));
}

TEST(Writer, GeneralValuesAsTheGeneralLibraryWritesThem) {
    const Json value = Json::parse(R"({"z":[1,-2,18446744073709551615,-9223372036854775808,true,false,null],)"
                                   R"("a\u0001":"\u00e9\"\\/","n":{},"m":[],"s":[{"k":"v"}]})");
    EXPECT_EQ(value_text(value, InvalidUtf8::refuse).value(), value.dump());
    const Json bad = {{"ok", "fine"}, {"bad", std::string("a\xff")}};
    EXPECT_EQ(fault_text(value_text(bad, InvalidUtf8::refuse).error()),
              "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF");
    EXPECT_EQ(value_text(bad, InvalidUtf8::replace).value(),
              bad.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace
}  // namespace lq::json
