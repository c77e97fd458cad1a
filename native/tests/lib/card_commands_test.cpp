// The card JSON text handed to the store, and the card commands end to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lib/commands/card_json.h"
#include "lib/command_fixture.h"

namespace lq::app::testing {
namespace {

using shell::Json;
using Strings = std::vector<std::string>;

// Compact JSON text of an argument object, in the form the fixture's ok and err helpers take.
std::string args(const Json& object) { return object.dump(); }

TEST(CardJsonText, MembersStandInKeyByteOrderWithNullsWritten) {
    // With only the question set, every optional member is still written, as null, and members
    // follow the byte order of their keys: a, choices, q, student_id, subject_id.
    auto text = card_json_for_create(CardFields{"Q", std::nullopt, std::nullopt, std::nullopt}, "s1");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"a":null,"choices":null,"q":"Q","student_id":"s1","subject_id":null})");

    // The asterisk on a choice and an empty choice are both passed into the text exactly as given.
    text = card_json_for_create(CardFields{"Is it?", std::string("yes"), Strings{"*True", "False", ""},
                                           std::string("sub")},
                                "s1");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              R"({"a":"yes","choices":["*True","False",""],"q":"Is it?","student_id":"s1","subject_id":"sub"})");

    // The update text has no student_id member, and empty answer, choices and subject stay "", []
    // and "" rather than turning into null.
    text = card_json_for_update(CardFields{"Q", std::string(""), Strings{}, std::string("")});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"a":"","choices":[],"q":"Q","subject_id":""})");
}

TEST(CardJsonText, TextsAreEscapedCompactly) {
    // The question mixes every character that gets a short JSON escape with a bare control byte, a
    // slash, DEL and a two-byte UTF-8 sequence.
    auto text = card_json_for_update(
        CardFields{"say \"hi\"\\\n\t\b\f\r\x01/\x7f\xc3\xa9", std::nullopt, Strings{" a "}, std::nullopt});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\"a\":null,\"choices\":[\" a \"],\"q\":\"say \\\"hi\\\"\\\\\\n\\t\\b\\f\\r\\u0001/"
                     "\x7f\xc3\xa9\",\"subject_id\":null}");
}

TEST(CardJsonText, TextThatIsNotUtf8IsAnErrorValue) {
    // A lone 0xFF byte cannot begin a UTF-8 sequence, so the function returns an error value
    // instead of text.
    auto text = card_json_for_update(CardFields{"\xff", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(text);
}

class CardCommands : public CommandTest {
protected:
    // Every card test starts with two students and two subjects, whose ids are kept in the fields
    // below.
    void SetUp() override {
        CommandTest::SetUp();
        ann = add_student("Ann");
        bo = add_student("Bo");
        math = add_subject("Math");
        art = add_subject("Art");
    }

    // Stored columns of the one card with this question.
    Strings stored(const std::string& question, const char* columns = "type, choices, accepted_answers") {
        auto connection = raw_connection();
        auto statement = connection.prepare(std::string("SELECT ") + columns +
                                            ", coalesce(subject_id, '<null>'), coalesce(student_id, "
                                            "'<null>') FROM cards WHERE question = ?1");
        EXPECT_TRUE(statement);
        Strings values;
        if (!statement) return values;
        (void)statement->bind_text(1, question);
        auto row = statement->step();
        EXPECT_TRUE(row && *row) << "no card " << question;
        if (!row || !*row) return values;
        for (int i = 0; i < 5; ++i) values.push_back(statement->column_text(i).value());
        return values;
    }

    std::string card_id(const std::string& question) {
        // The question is placed inside single quotes in the SQL text, so this helper suits only
        // questions without a single quote.
        auto ids = texts("SELECT id FROM cards WHERE question = '" + question + "'");
        // Exactly one card must match; with none the helper returns an empty id after failing the
        // expectation.
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? std::string() : ids[0];
    }

    std::string ann, bo, math, art;
};

TEST_F(CardCommands, CreateCardStoresTextAndChoiceCards) {
    // A card with an answer and no choices is stored as type text with choices [], and the answer
    // goes into accepted_answers untrimmed, spaces kept.
    EXPECT_EQ(ok("create_card", args({{"studentId", ann}, {"subjectId", math}, {"question", "2+2"},
                                       {"answer", " 4 "}})),
              "null");
    EXPECT_EQ(stored("2+2"), (Strings{"text", "[]", R"([" 4 "])", math, ann}));

    // With choices, the asterisk marks the accepted one: choices are stored with the asterisk,
    // accepted_answers gets ["True"] without it, and a null subject is stored as NULL.
    EXPECT_EQ(ok("create_card", args({{"studentId", ann}, {"subjectId", nullptr}, {"question", "Sky blue?"},
                                       {"answer", nullptr}, {"choices", {"*True", "False"}}})),
              "null");
    EXPECT_EQ(stored("Sky blue?"), (Strings{"multiple_choice", R"(["*True","False"])", R"(["True"])",
                                            "<null>", ann}));

    // Without an answer, accepted_answers holds one empty text, [""].
    EXPECT_EQ(ok("create_card", args({{"studentId", ann}, {"question", "bare"}})), "null");
    EXPECT_EQ(stored("bare"), (Strings{"text", "[]", R"([""])", "<null>", ann}));

    // An empty subjectId is stored as NULL, the same as leaving the key out.
    EXPECT_EQ(ok("create_card", args({{"studentId", ann}, {"subjectId", ""}, {"question", "empty sub"}})),
              "null");
    EXPECT_EQ(stored("empty sub"), (Strings{"text", "[]", R"([""])", "<null>", ann}));
}

TEST_F(CardCommands, QuestionsWithQuotesBackslashesAndLineBreaksAreStoredExactly) {
    // The question holds every character JSON must escape plus a raw control byte and UTF-8;
    // reading the column back must give the identical bytes.
    const std::string question = "He said \"no\"\\ then\nleft\r\n\ttab \x01 /\xc3\xa9";
    ok("create_card", args({{"studentId", ann}, {"question", question}, {"answer", "a\"b"}}));
    EXPECT_EQ(texts("SELECT question FROM cards"), Strings{question});
    // accepted_answers is itself JSON text, so the quote inside the answer appears there escaped.
    EXPECT_EQ(texts("SELECT accepted_answers FROM cards"), Strings{R"(["a\"b"])"});
}

TEST_F(CardCommands, UpdateCardKeepsTheCardsStudent) {
    ok("create_card", args({{"studentId", ann}, {"subjectId", math}, {"question", "old"}, {"answer", "x"}}));
    const std::string id = card_id("old");
    // The studentId given to update_card is not applied: after the update the subject has moved to
    // art while the student is still ann.
    EXPECT_EQ(ok("update_card", args({{"id", id}, {"studentId", bo}, {"subjectId", art}, {"question", "new"},
                                       {"choices", {"A", "*B"}}})),
              "null");
    EXPECT_EQ(stored("new"), (Strings{"multiple_choice", R"(["A","*B"])", R"(["B"])", art, ann}));
    // An update that omits choices and subject does not keep the old ones: type falls back to
    // text, choices to [] and subject to NULL.
    EXPECT_EQ(ok("update_card", args({{"id", id}, {"question", "newer"}, {"answer", "y"}})), "null");
    EXPECT_EQ(stored("newer"), (Strings{"text", "[]", R"(["y"])", "<null>", ann}));
    // An id that matches no card still succeeds, with a null reply.
    EXPECT_EQ(ok("update_card", R"({"id":"none","question":"q"})"), "null");
    // An unknown subject is refused by the foreign key, and the repeated check below shows the
    // card was left as it was.
    EXPECT_EQ(err("update_card", args({{"id", id}, {"question", "q"}, {"subjectId", "none"}})),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(stored("newer"), (Strings{"text", "[]", R"(["y"])", "<null>", ann}));
}

TEST_F(CardCommands, GetCardsRepliesCardsAndFiltersBySubject) {
    ok("create_card", args({{"studentId", ann}, {"subjectId", math}, {"question", "m"}, {"answer", "1"}}));
    ok("create_card", args({{"studentId", ann}, {"subjectId", art}, {"question", "a"},
                            {"choices", {"*Red", "Blue"}}}));
    ok("create_card", args({{"studentId", ann}, {"question", "none"}}));
    ok("create_card", args({{"studentId", bo}, {"subjectId", math}, {"question", "bo's"}}));
    const std::string m = card_id("m"), a = card_id("a"), n = card_id("none");
    // A text card replies choices null rather than [], a choice card replies answer "" with its
    // choices still carrying the asterisk, and a card without subject replies subject_id "".
    const std::string card_m = R"({"id":")" + m + R"(","question":"m","answer":"1","choices":null,"subject_id":")" +
                               math + R"(","student_id":")" + ann + R"("})";
    const std::string card_a = R"({"id":")" + a + R"(","question":"a","answer":"","choices":["*Red","Blue"],"subject_id":")" +
                               art + R"(","student_id":")" + ann + R"("})";
    const std::string card_n = R"({"id":")" + n + R"(","question":"none","answer":"","choices":null,"subject_id":"","student_id":")" +
                               ann + R"("})";

    // The reply order is not fixed, so cards are compared unordered; an explicit null subjectId
    // gives the same text as no filter.
    const Json all = Json::parse(ok("get_cards", args({{"studentId", ann}})));
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::string> dumped;
    for (const auto& card : all) dumped.push_back(card.dump());
    EXPECT_THAT(dumped, ::testing::UnorderedElementsAre(card_m, card_a, card_n));
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", nullptr}})), all.dump());

    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", math}})), "[" + card_m + "]");
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", art}})), "[" + card_a + "]");
    // The filter matches subject ids exactly: "" does not match the card whose subject is NULL
    // even though it replies "", and neither a case change nor a shortened id matches.
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", ""}})), "[]");
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", "MATH"}})), "[]");
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", math.substr(1)}})), "[]");

    // A deleted subject leaves its cards without one: listed only without a filter.
    ok("delete_subject", args({{"subjectId", art}}));
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", art}})), "[]");
    const std::string unfiltered = ok("get_cards", args({{"studentId", ann}}));
    // After the subject is deleted, card a replies subject_id "", and the unfiltered list still
    // holds it.
    EXPECT_NE(unfiltered.find(R"("id":")" + a + R"(","question":"a","answer":"","choices":["*Red","Blue"],"subject_id":"",)"),
              std::string::npos)
        << unfiltered;
}

TEST_F(CardCommands, ASubjectStoredAsTheEmptyTextMatchesOnlyTheEmptyFilter) {
    ok("create_card", args({{"studentId", ann}, {"question", "q"}}));
    // Foreign keys are switched off on the raw connection so that an empty text can be written as
    // subject_id, which the command could not store.
    exec("PRAGMA foreign_keys = OFF; UPDATE cards SET subject_id = ''");
    const std::string id = card_id("q");
    // Unlike a NULL subject, a stored empty text is matched by the empty filter.
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}, {"subjectId", ""}})),
              R"([{"id":")" + id + R"(","question":"q","answer":"","choices":null,"subject_id":"","student_id":")" + ann + R"("}])");
}

TEST_F(CardCommands, StudySessionListsPublishedSubjectsOnly) {
    ok("create_card", args({{"studentId", ann}, {"subjectId", math}, {"question", "m"}, {"answer", "1"}}));
    ok("create_card", args({{"studentId", ann}, {"subjectId", art}, {"question", "a"}, {"answer", "2"}}));
    ok("create_card", args({{"studentId", ann}, {"question", "none"}}));
    // No subject is published yet, so the session is empty; the card without a subject is not
    // listed in any of the calls below.
    EXPECT_EQ(ok("get_study_session", args({{"studentId", ann}})), "[]");
    ok("toggle_subject_publish", args({{"subjectId", math}, {"isPublished", true}}));
    const std::string m = card_id("m");
    const std::string card_m = R"([{"id":")" + m + R"(","question":"m","answer":"1","choices":null,"subject_id":")" +
                               math + R"(","student_id":")" + ann + R"("}])";
    EXPECT_EQ(ok("get_study_session", args({{"studentId", ann}})), card_m);
    EXPECT_EQ(ok("get_study_session", args({{"studentId", ann}, {"subjectId", math}})), card_m);
    EXPECT_EQ(ok("get_study_session", args({{"studentId", ann}, {"subjectId", art}})), "[]");
    // Bo has no cards, so his session is empty even with math published.
    EXPECT_EQ(ok("get_study_session", args({{"studentId", bo}})), "[]");
}

TEST_F(CardCommands, DeleteCardAndDeleteAllCards) {
    ok("create_card", args({{"studentId", ann}, {"question", "one"}}));
    ok("create_card", args({{"studentId", ann}, {"question", "two"}}));
    ok("create_card", args({{"studentId", bo}, {"question", "bo's"}}));
    const std::string one = card_id("one");
    // An attempt on the card, so that deleting the card can be seen to remove its attempts as
    // well.
    ok("save_attempt", args({{"studentId", ann}, {"cardId", one}, {"isCorrect", true}}));
    EXPECT_EQ(ok("delete_card", args({{"id", one}})), "null");
    EXPECT_EQ(ok("delete_card", R"({"id":"none"})"), "null");
    EXPECT_EQ(texts("SELECT question FROM cards ORDER BY question"), (Strings{"bo's", "two"}));
    EXPECT_EQ(texts("SELECT card_id FROM attempts"), Strings{});
    EXPECT_EQ(ok("delete_all_cards", args({{"studentId", ann}})), "null");
    // A student with no cards also succeeds, with a null reply.
    EXPECT_EQ(ok("delete_all_cards", R"({"studentId":"none"})"), "null");
    EXPECT_EQ(texts("SELECT question FROM cards"), Strings{"bo's"});
    EXPECT_EQ(ok("get_cards", args({{"studentId", ann}})), "[]");
}

}  // namespace
}  // namespace lq::app::testing
