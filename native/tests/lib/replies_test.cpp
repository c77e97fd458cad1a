// Every command's reply in its exact compact JSON form, on a real database.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "lib/command_fixture.h"
#include "lib/commands/dispatch.h"

namespace lq::app::testing {
namespace {

using shell::Json;

// Ids and texts go through the JSON library's compact dump, so quotes or backslashes in them are
// escaped without hand-built strings.
std::string args(const Json& object) { return object.dump(); }

using Replies = CommandTest;

TEST_F(Replies, ParentLockCommands) {
    EXPECT_EQ(ok("get_settings", "{}"),
              R"({"is_pin_set":false,"security_question_1":null,"security_question_2":null})");
    // Checking a PIN before any is set answers false, not an error.
    EXPECT_EQ(ok("check_parent_pin", R"({"pin":"1234"})"), "false");
    EXPECT_EQ(ok("setup_pin",
                 R"({"pin":"1234","q1":"Pet?","a1":"Rex","q2":"Town \"X\"?","a2":"Oslo"})"),
              "null");
    EXPECT_EQ(ok("get_settings", "{}"),
              R"({"is_pin_set":true,"security_question_1":"Pet?","security_question_2":"Town \"X\"?"})");
    EXPECT_EQ(ok("check_parent_pin", R"({"pin":"1234"})"), "true");
    // A trailing space makes the PIN wrong, so PINs are compared exactly.
    EXPECT_EQ(ok("check_parent_pin", R"({"pin":"1234 "})"), "false");
    // Answers match regardless of case here: "REX" matches the stored "Rex", and "oslo" matches
    // "Oslo".
    EXPECT_EQ(ok("verify_security_answer", R"({"questionNum":1,"answer":"REX"})"), "true");
    EXPECT_EQ(ok("verify_security_answer", R"({"questionNum":2,"answer":"oslo"})"), "true");
    EXPECT_EQ(ok("verify_security_answer", R"({"questionNum":1,"answer":"oslo"})"), "false");
    EXPECT_EQ(ok("update_pin", R"({"pin":"999999"})"), "null");
    EXPECT_EQ(ok("check_parent_pin", R"({"pin":"999999"})"), "true");
    EXPECT_EQ(ok("update_security_questions", R"({"q1":"A?","a1":"x","q2":"B?","a2":"y"})"),
              "null");
    EXPECT_EQ(ok("get_settings", "{}"),
              R"({"is_pin_set":true,"security_question_1":"A?","security_question_2":"B?"})");
    // A question number of -1 is not refused. The test expects it to be checked against the second
    // answer ("y"), which matches "Y".
    EXPECT_EQ(ok("verify_security_answer", R"({"questionNum":-1,"answer":"Y"})"), "true");
}

TEST_F(Replies, StudentCommands) {
    EXPECT_EQ(ok("get_students", "{}"), "[]");
    // The name is stored and echoed as sent, with its surrounding spaces kept.
    const std::string added = ok("add_student", R"({"name":"  zoe Q "})");
    const std::string zoe = id_of(added);
    // The new id must be lowercase UUID text with version nibble 4 and a variant nibble of 8, 9, a
    // or b.
    EXPECT_TRUE(std::regex_match(zoe, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << zoe;
    EXPECT_EQ(added, R"({"id":")" + zoe + R"(","name":"  zoe Q "})");
    const std::string al = add_student("Al");
    // The store's order (display name, bytes), no grade range sent.
    EXPECT_EQ(ok("get_students", "{}"),
              R"([{"id":")" + zoe + R"(","name":"  zoe Q "},{"id":")" + al + R"(","name":"Al"}])");
    // Students added without a grade range are stored as "Unassigned", even though the reply never
    // includes that column.
    EXPECT_EQ(texts("SELECT grade_range FROM students"),
              (std::vector<std::string>{"Unassigned", "Unassigned"}));
    EXPECT_EQ(ok("update_student", args({{"id", al}, {"name", "Alan"}})), "null");
    // Updating or deleting an id that matches no row still answers null, the same as a success.
    EXPECT_EQ(ok("update_student", R"({"id":"nobody","name":"X"})"), "null");
    EXPECT_EQ(ok("delete_student", args({{"id", zoe}})), "null");
    EXPECT_EQ(ok("delete_student", R"({"id":"nobody"})"), "null");
    EXPECT_EQ(ok("get_students", "{}"), R"([{"id":")" + al + R"(","name":"Alan"}])");
}

TEST_F(Replies, TextsAreEscapedAsTheWriterDoes) {
    // This name holds a quote, a backslash, control characters, a slash, DEL and multi-byte text,
    // so several escape classes appear in one reply.
    const std::string name = "q\"b\\s\tt\n\x01\x1f/\x7f\xc3\xa9\xe2\x82\xac";
    const std::string id = add_student(name);
    EXPECT_EQ(ok("get_students", "{}"),
              R"([{"id":")" + id + R"(","name":"q\"b\\s\tt\n\u0001\u001f/)" "\x7f\xc3\xa9\xe2\x82\xac" R"("}])");
}

// How one call through dispatch_command was answered: as the reply's text or as a value.
struct Answer {
    // answers counts calls to either callback, so a reply sent both as a value and as text would
    // show 2.
    int answers = 0;
    bool ok = false;
    shell::Json value;
    std::optional<std::string> reply_text;
};

// The responder gets two callbacks. The first receives a success flag and a JSON value; the second
// receives finished reply text. rule tells the writer how the receiver wants text that is not
// UTF-8 handled, so the test can see which path each reply took.
Answer dispatch(shell::StateRegistry& states, std::string command, json::InvalidUtf8 rule) {
    Answer answer;
    shell::Invocation invocation{std::move(command), shell::Payload(shell::Json::object()),
                                 shell::Responder(
                                     [&answer](bool ok, shell::Json value) {
                                         ++answer.answers;
                                         answer.ok = ok;
                                         answer.value = std::move(value);
                                     },
                                     [&answer](std::string text) {
                                         ++answer.answers;
                                         answer.ok = true;
                                         answer.reply_text = std::move(text);
                                     },
                                     rule)};
    // Every name passed here is a known command, so it must be handled.
    EXPECT_EQ(dispatch_command(invocation, states), Handled::yes);
    return answer;
}

TEST_F(Replies, AStoredTextThatIsNotUtf8IsRefusedOrReplacedAsTheReceiverAsks) {
    const std::string id = add_student("Bo");
    // Raw bytes are written into the name directly, without going through any command, so the
    // stored text is no longer valid UTF-8.
    exec("UPDATE students SET display_name = CAST(X'42FF' AS TEXT)");
    // A receiver that refuses such a reply gets an error saying why, in one answer.
    const Answer refused = dispatch(client().states(), "get_students", json::InvalidUtf8::refuse);
    EXPECT_EQ(refused.answers, 1);
    EXPECT_FALSE(refused.ok);
    // A refusal arrives through the value callback with ok false, and its message includes the
    // JSON library's own error text.
    EXPECT_EQ(refused.value, shell::Json("the reply cannot be written as JSON: [json.exception.type_error.316] "
                                         "invalid UTF-8 byte at index 1: 0xFF"));
    // One that takes the bad bytes replaced gets the reply's text with U+FFFD for them.
    const Answer replaced = dispatch(client().states(), "get_students", json::InvalidUtf8::replace);
    EXPECT_EQ(replaced.answers, 1);
    // With replacement, the reply still goes as text; only the invalid byte becomes U+FFFD and the
    // valid "B" before it stays.
    EXPECT_EQ(replaced.reply_text, std::optional<std::string>(R"([{"id":")" + id + R"(","name":"B)" "\xef\xbf\xbd" R"("}])"));
    // Valid texts go as text for either.
    const Answer subjects = dispatch(client().states(), "get_subjects", json::InvalidUtf8::refuse);
    EXPECT_EQ(subjects.answers, 1);
    // A valid reply uses the text callback even under the refuse rule.
    EXPECT_EQ(subjects.reply_text, std::optional<std::string>("[]"));
}

TEST_F(Replies, SubjectCommands) {
    EXPECT_EQ(ok("get_subjects", "{}"), "[]");
    const std::string added = ok("add_subject", R"({"name":"math"})");
    const std::string math = id_of(added);
    EXPECT_EQ(added, R"({"id":")" + math + R"(","name":"math","is_published":false})");
    const std::string art = add_subject("Art");
    // Publishing an already published subject again, or publishing an unknown id, answers null.
    // The flag is set to the given value, not flipped.
    EXPECT_EQ(ok("toggle_subject_publish", args({{"subjectId", art}, {"isPublished", true}})), "null");
    EXPECT_EQ(ok("toggle_subject_publish", args({{"subjectId", art}, {"isPublished", true}})), "null");
    EXPECT_EQ(ok("toggle_subject_publish", R"({"subjectId":"none","isPublished":true})"), "null");
    // Art is listed before math, which matches the byte order of the two names.
    EXPECT_EQ(ok("get_subjects", "{}"),
              R"([{"id":")" + art + R"(","name":"Art","is_published":true},{"id":")" + math +
                  R"(","name":"math","is_published":false}])");
    EXPECT_EQ(ok("toggle_subject_publish", args({{"subjectId", art}, {"isPublished", false}})), "null");
    EXPECT_EQ(ok("update_subject_name", args({{"id", math}, {"name", "Maths"}})), "null");
    EXPECT_EQ(ok("update_subject_name", R"({"id":"none","name":"X"})"), "null");
    EXPECT_EQ(ok("get_subjects", "{}"),
              R"([{"id":")" + art + R"(","name":"Art","is_published":false},{"id":")" + math +
                  R"(","name":"Maths","is_published":false}])");
    EXPECT_EQ(ok("delete_subject", args({{"subjectId", art}})), "null");
    EXPECT_EQ(ok("delete_subject", R"({"subjectId":"none"})"), "null");
    EXPECT_EQ(ok("get_subjects", "{}"),
              R"([{"id":")" + math + R"(","name":"Maths","is_published":false}])");
}

TEST_F(Replies, AStoredPublishedFlagOtherThanOneReadsAsPublished) {
    const std::string math = add_subject("Math");
    // A stored 2 is read as published; the reply does not require the stored flag to be exactly 1.
    exec(("UPDATE subjects SET is_published = 2 WHERE id = '" + math + "'").c_str());
    EXPECT_EQ(ok("get_subjects", "{}"),
              R"([{"id":")" + math + R"(","name":"Math","is_published":true}])");
}

TEST_F(Replies, AttemptCommands) {
    const std::string ann = add_student("Ann");
    const std::string math = add_subject("Math");
    EXPECT_EQ(ok("create_card", args({{"studentId", ann}, {"subjectId", math}, {"question", "2+2"},
                                       {"answer", "4"}})),
              "null");
    // create_card answers null, so the new card's id is read back from the table.
    const std::string card = texts("SELECT id FROM cards").at(0);
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}})), "[]");
    EXPECT_EQ(ok("save_attempt", args({{"studentId", ann}, {"cardId", card}, {"isCorrect", true}})),
              "null");
    const std::string stamp = texts("SELECT attempted_at FROM attempts").at(0);
    // Attempts are stamped as "YYYY-MM-DD HH:MM:SS" with a space between date and time.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << stamp;
    const std::string attempt = texts("SELECT CAST(id AS TEXT) FROM attempts").at(0);
    // The attempt id is an integer and is placed in the reply unquoted, while submitted_answer
    // holds the fixed text "Not tracked yet".
    const std::string expected = R"([{"id":)" + attempt + R"(,"card_id":")" + card +
                                 R"(","is_correct":true,"submitted_answer":"Not tracked yet","timestamp":")" +
                                 stamp + R"(","question":"2+2"}])";
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}})), expected);
    // A matching subjectId, a null one or none at all give the same rows. Only a different subject
    // filters the attempt out.
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}, {"subjectId", math}})), expected);
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}, {"subjectId", nullptr}})), expected);
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}, {"subjectId", "other"}})), "[]");

    EXPECT_EQ(ok("clear_student_stats", args({{"studentId", ann}})), "null");
    EXPECT_EQ(ok("clear_student_stats", R"({"studentId":"nobody"})"), "null");
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}})), "[]");
    // The cards stay, and the numbering starts again.
    EXPECT_EQ(texts("SELECT id FROM cards"), std::vector<std::string>{card});
    ok("save_attempt", args({{"studentId", ann}, {"cardId", card}, {"isCorrect", false}}));
    // After clearing, the next attempt is numbered 1 again.
    EXPECT_EQ(texts("SELECT CAST(attempt_number AS TEXT) FROM attempts"), std::vector<std::string>{"1"});
}

TEST_F(Replies, AnAttemptWhoseCardIsGoneHasQuestionNullAndNegativeIdsKeepTheirSign) {
    const std::string ann = add_student("Ann");
    // Foreign keys are switched off so that an attempt can point at a card that does not exist,
    // with a negative id.
    exec(("PRAGMA foreign_keys = OFF; INSERT INTO attempts (id, student_id, card_id, "
          "submitted_answer, is_correct, attempt_number, attempted_at) VALUES (-5, '" + ann +
          "', 'gone', 'Not tracked yet', 0, 1, '2024-03-05 14:07:09')")
             .c_str());
    // With no card to join, question becomes null, and -5 is written with its minus sign.
    EXPECT_EQ(ok("get_dashboard_data", args({{"studentId", ann}})),
              R"([{"id":-5,"card_id":"gone","is_correct":false,"submitted_answer":"Not tracked yet","timestamp":"2024-03-05 14:07:09","question":null}])");
}

TEST_F(Replies, StoreErrorsAreAnsweredWithTheirDisplayText) {
    EXPECT_EQ(err("save_attempt", R"({"studentId":"x","cardId":"y","isCorrect":false})"),
              "FOREIGN KEY constraint failed");
    // A card refused by the foreign key leaves no row behind.
    EXPECT_EQ(err("create_card", R"({"studentId":"nobody","question":"q"})"),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(texts("SELECT id FROM cards"), std::vector<std::string>{});
    // With a settings row whose pin is NULL, check_parent_pin fails with the store's column-type
    // message instead of answering false.
    exec("INSERT INTO settings (id, pin) VALUES (1, NULL)");
    EXPECT_EQ(err("check_parent_pin", R"({"pin":"1"})"),
              "Invalid column type Null at index: 0, name: pin");
}

}  // namespace
}  // namespace lq::app::testing
