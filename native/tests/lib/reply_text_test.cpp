// The reply text written straight from the records against the general value dumped compactly
// (nlohmann::ordered_json, the way replies were always written): the same bytes for every record
// kind, every escape class, nulls, the int64 bounds and empty lists; for texts that are not
// valid UTF-8, the same refusal (in the same words) or the same replaced bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lib/reply_json.h"
#include "lib/commands/reply_text.h"

namespace lq::app {
namespace {

using json::InvalidUtf8;

// What the general value gives: the oracle. (Records go by value into it, hence the copy.)
template <class Value>
shell::Json general_value(Value value) {
    return to_reply_json(std::move(value));
}

// A list whose texts live in an arena is not copied; its records are.
template <class Record>
shell::Json general_value(const memory::ArenaList<Record>& list) {
    return to_reply_json(list.records());
}

template <class Value>
std::string general_text(const Value& value) {
    return general_value(value).dump();
}

template <class Value>
std::string general_replaced_text(const Value& value) {
    return general_value(value).dump(-1, ' ', false, shell::Json::error_handler_t::replace);
}

template <class Value>
std::string written(const Value& value, InvalidUtf8 rule = InvalidUtf8::refuse) {
    auto text = reply_text(value, rule);
    return text ? *text : "refused: " + json::fault_text(text.error());
}

template <class Value>
void expect_same_text(const Value& value) {
    const std::string general = general_text(value);
    EXPECT_EQ(written(value, InvalidUtf8::refuse), general);
    EXPECT_EQ(written(value, InvalidUtf8::replace), general);
}

// A reply holding a text that is not valid UTF-8: refused in the general writer's words, or
// written with its bad bytes replaced as the general writer replaces them.
template <class Value>
void expect_same_refusal_and_replacement(const Value& value) {
    std::string refusal;
    try {
        general_text(value);
        ADD_FAILURE() << "the general writer took a text that is not UTF-8";
    } catch (const shell::Json::exception& error) {
        refusal = std::string("refused: ") + error.what();
    }
    EXPECT_EQ(written(value, InvalidUtf8::refuse), refusal);
    EXPECT_EQ(written(value, InvalidUtf8::replace), general_replaced_text(value));
}

// Pieces that texts are made of: every character the writer escapes (each control character,
// the quote, the backslash), the ones it must leave alone (slash, DEL, plain ASCII) and UTF-8
// sequences of every length, the smallest and largest of each included.
std::vector<std::string> text_pieces() {
    std::vector<std::string> pieces;
    for (int c = 0; c < 0x20; ++c) pieces.emplace_back(1, static_cast<char>(c));
    for (const char* piece : {"\"", "\\", "/", "\x7f", " ", "a", "Z", "0", "{}", "[,]", ":",
                              "\xc2\x80", "\xc3\xa9", "\xdf\xbf", "\xe0\xa0\x80", "\xe2\x82\xac",
                              "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbd", "\xef\xbf\xbf",
                              "\xf0\x90\x80\x80", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf",
                              "Not tracked yet", "2024-01-02 03:04:05"}) {
        pieces.emplace_back(piece);
    }
    return pieces;
}

class VariedTexts {
public:
    std::string next() {
        const int length = static_cast<int>(random_() % 12);  // an empty text now and then
        std::string text;
        for (int i = 0; i < length; ++i) text += pieces_[random_() % pieces_.size()];
        return text;
    }
    std::optional<std::string> maybe() {
        if (random_() % 4 == 0) return std::nullopt;
        return next();
    }
    std::int64_t integer() {
        static constexpr std::int64_t kBounds[] = {std::numeric_limits<std::int64_t>::min(),
                                                   std::numeric_limits<std::int64_t>::min() + 1,
                                                   -1,
                                                   0,
                                                   1,
                                                   9,
                                                   10,
                                                   std::numeric_limits<std::int64_t>::max() - 1,
                                                   std::numeric_limits<std::int64_t>::max()};
        if (random_() % 2 == 0) return kBounds[random_() % std::size(kBounds)];
        return static_cast<std::int64_t>(random_());
    }
    bool flag() { return random_() % 2 == 0; }
    std::size_t count(std::size_t below) { return random_() % below; }

private:
    std::mt19937_64 random_{20240601};
    std::vector<std::string> pieces_ = text_pieces();
};

TEST(ReplyText, EveryPieceOfTextIsWrittenAsTheGeneralValueWritesIt) {
    for (const std::string& piece : text_pieces()) {
        SCOPED_TRACE(::testing::PrintToString(piece));
        expect_same_text(piece);
        expect_same_text(Student{piece, "x" + piece + "y"});
    }
    expect_same_text(std::string());
    // A few fixed forms, so that the oracle itself is held to the reply's rules.
    EXPECT_EQ(written(std::string("\"\\/\b\f\n\r\t\x01\x1f\x7f\xc3\xa9")),
              "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xc3\xa9\"");
}

TEST(ReplyText, EveryRecordKindOverVariedRows) {
    VariedTexts texts;
    std::vector<Student> students;
    std::vector<db::Subject> subjects;
    std::vector<Card> cards;
    // The report's records as the command makes them: every text in the list's arena.
    DashboardAttempts attempts;
    const auto arena = attempts.texts();
    auto in_arena = [&](const std::string& text) { return std::pmr::string(text, arena); };
    for (int i = 0; i < 400; ++i) {
        students.push_back({texts.next(), texts.next()});
        subjects.push_back({texts.next(), texts.next(), texts.flag()});
        std::optional<std::vector<std::string>> choices;
        if (texts.flag()) {
            choices.emplace();
            for (std::size_t n = texts.count(5); n > 0; --n) choices->push_back(texts.next());
        }
        cards.push_back({texts.next(), texts.next(), texts.next(), std::move(choices), texts.next(),
                         texts.next()});
        std::optional<std::pmr::string> question;
        if (auto text = texts.maybe()) question = in_arena(*text);
        attempts.records().push_back({texts.integer(), in_arena(texts.next()), texts.flag(),
                                      in_arena(texts.next()), in_arena(texts.next()), std::move(question)});
        expect_same_text(db::SettingsSummary{texts.flag(), texts.maybe(), texts.maybe()});
    }
    expect_same_text(students);
    expect_same_text(subjects);
    expect_same_text(cards);
    expect_same_text(attempts);
    for (const auto& card : cards) expect_same_text(card);
    for (const auto& attempt : attempts.records()) expect_same_text(attempt);
}

TEST(ReplyText, NullsBoundsAndEmptyLists) {
    expect_same_text(NoValue{});
    expect_same_text(true);
    expect_same_text(false);
    expect_same_text(db::SettingsSummary{});
    expect_same_text(std::vector<Student>{});
    expect_same_text(std::vector<db::Subject>{});
    expect_same_text(std::vector<Card>{});
    expect_same_text(std::vector<DashboardAttempt>{});
    expect_same_text(Card{"c", "q", "", std::vector<std::string>{}, "", ""});
    expect_same_text(Card{"c", "q", "a", std::nullopt, "", ""});
    for (std::int64_t id : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0},
                            std::numeric_limits<std::int64_t>::max()}) {
        expect_same_text(DashboardAttempt{id, "card", true, "Not tracked yet", "2024-01-02 03:04:05", std::nullopt});
    }
    EXPECT_EQ(written(DashboardAttempt{std::numeric_limits<std::int64_t>::min(), "c", false, "", "", std::nullopt}),
              R"({"id":-9223372036854775808,"card_id":"c","is_correct":false,"submitted_answer":"",)"
              R"("timestamp":"","question":null})");
}

TEST(ReplyText, TextsThatAreNotValidUtf8AreRefusedOrReplacedAsTheGeneralWriterDoes) {
    for (const char* bad : {"\x80", "a\xbf", "\xc0\x80", "\xc1\xbf", "\xc2", "\xe0\x9f\xbf", "\xe2\x82",
                            "\xed\xa0\x80", "\xed\xbf\xbf", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80",
                            "\xf5\x80\x80\x80", "\xfe", "\xff", "ok\xe2\x28\xa1", "\xf0\x9f\x98",
                            "a\x01\xe2\x82\"\xc3\xa9\xf0\x80\\"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
        expect_same_refusal_and_replacement(std::string(bad));
        // One bad text anywhere spoils the whole reply; the first one is the one named.
        std::vector<DashboardAttempt> attempts(3, DashboardAttempt{1, "c", true, "s", "t", std::pmr::string("q")});
        attempts[2].question = std::string("fine ") + bad;
        attempts[2].submitted_answer = std::string(bad) + "\xff";
        expect_same_refusal_and_replacement(attempts);
        expect_same_refusal_and_replacement(Card{"c", "q", "", std::vector<std::string>{"*a", bad}, "", ""});
        expect_same_refusal_and_replacement(db::SettingsSummary{true, std::string(bad), std::nullopt});
    }
}

}  // namespace
}  // namespace lq::app
