// Argument extraction through the command client: every kind's accepted and refused values, with
// the exact texts the page receives.
#include <gtest/gtest.h>

#include <string>

#include "lib/command_fixture.h"
#include "lib/commands/value_description.h"

namespace lq::app::testing {
namespace {

// One parameterised call: the command, its arguments as JSON text, and what must come back.
struct ArgCase {
    const char* command;
    const char* args;
    // The refusal text, or nullptr when the call must run and reply `reply`.
    const char* refusal;
    // Read only when refusal is null; refusal cases leave it unset.
    const char* reply = nullptr;
};

// Lets gtest show a failing parameter as its command and arguments instead of the struct's raw
// bytes.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.command << " " << c.args; }

// Each parameter runs on the command fixture, whose call() sends the command name and JSON text
// through the command client.
class ArgumentKinds : public CommandTest, public ::testing::WithParamInterface<ArgCase> {};

// The command itself must answer first, so a reply that never reached the command cannot pass as a
// refusal; then a refusal case must fail with exactly that text, and any other case must succeed
// with exactly its reply.
TEST_P(ArgumentKinds, AcceptsOrRefusesWithTheExactText) {
    const ArgCase& c = GetParam();
    const CommandReply outcome = call(c.command, c.args);
    ASSERT_TRUE(outcome.answered_by_command) << outcome.text;
    if (c.refusal != nullptr) {
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.text, c.refusal);
    } else {
        EXPECT_TRUE(outcome.ok) << outcome.text;
        EXPECT_EQ(outcome.text, c.reply);
    }
}

// Every refusal begins by naming the argument and the command; the macro joins onto the reason as
// an adjacent string literal.
#define PIN_REFUSED "invalid args `pin` for command `check_parent_pin`: "
// A required text argument: any string, even an empty one, is accepted and extra keys are ignored;
// the key matches only exactly, so case and a trailing space count; null is a wrong type, not a
// missing key, and each other JSON kind is named in the refusal.
const ArgCase kTextCases[] = {
    {"check_parent_pin", R"({"pin":"1234"})", nullptr, "false"},
    {"check_parent_pin", R"({"pin":""})", nullptr, "false"},
    {"check_parent_pin", R"({"pin":"1","other":5})", nullptr, "false"},
    {"check_parent_pin", R"({})", PIN_REFUSED "command check_parent_pin missing required key pin"},
    {"check_parent_pin", R"({"Pin":"1"})", PIN_REFUSED "command check_parent_pin missing required key pin"},
    {"check_parent_pin", R"({"pin ":"1"})", PIN_REFUSED "command check_parent_pin missing required key pin"},
    {"check_parent_pin", R"({"pin":null})", PIN_REFUSED "invalid type: null, expected a string"},
    {"check_parent_pin", R"({"pin":1234})", PIN_REFUSED "invalid type: integer `1234`, expected a string"},
    {"check_parent_pin", R"({"pin":-7})", PIN_REFUSED "invalid type: integer `-7`, expected a string"},
    {"check_parent_pin", R"({"pin":true})", PIN_REFUSED "invalid type: boolean `true`, expected a string"},
    {"check_parent_pin", R"({"pin":false})", PIN_REFUSED "invalid type: boolean `false`, expected a string"},
    {"check_parent_pin", R"({"pin":1.5})", PIN_REFUSED "invalid type: floating point `1.5`, expected a string"},
    {"check_parent_pin", R"({"pin":["1"]})", PIN_REFUSED "invalid type: sequence, expected a string"},
    {"check_parent_pin", R"({"pin":{"a":1}})", PIN_REFUSED "invalid type: map, expected a string"},
    // Payloads that are no object: every lookup finds nothing.
    {"check_parent_pin", R"(["1234"])", PIN_REFUSED "command check_parent_pin missing required key pin"},
    {"check_parent_pin", R"("1234")", PIN_REFUSED "command check_parent_pin missing required key pin"},
    {"check_parent_pin", R"(null)", PIN_REFUSED "command check_parent_pin missing required key pin"},
};
// Each table becomes its own instantiation, so a failing case is shown under the kind it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Text, ArgumentKinds, ::testing::ValuesIn(kTextCases));

#define SUBJECT_REFUSED "invalid args `subjectId` for command `get_cards`: "
// An optional text argument beside a required one: an absent, null or empty subjectId is accepted,
// and an unknown student just gives an empty list; only a subjectId that is not a string, or no
// studentId at all, is refused.
const ArgCase kOptionalTextCases[] = {
    {"get_cards", R"({"studentId":"s"})", nullptr, "[]"},
    {"get_cards", R"({"studentId":"s","subjectId":null})", nullptr, "[]"},
    {"get_cards", R"({"studentId":"s","subjectId":""})", nullptr, "[]"},
    {"get_cards", R"({"studentId":"","subjectId":"x"})", nullptr, "[]"},
    {"get_cards", R"({})",
     "invalid args `studentId` for command `get_cards`: command get_cards missing required key studentId"},
    {"get_cards", R"({"studentId":"s","subjectId":5})", SUBJECT_REFUSED "invalid type: integer `5`, expected a string"},
    {"get_cards", R"({"studentId":"s","subjectId":false})", SUBJECT_REFUSED "invalid type: boolean `false`, expected a string"},
    {"get_cards", R"({"studentId":"s","subjectId":[]})", SUBJECT_REFUSED "invalid type: sequence, expected a string"},
    {"get_cards", R"({"studentId":"s","subjectId":{}})", SUBJECT_REFUSED "invalid type: map, expected a string"},
};
INSTANTIATE_TEST_SUITE_P(OptionalText, ArgumentKinds, ::testing::ValuesIn(kOptionalTextCases));

#define CHOICES_REFUSED "invalid args `choices` for command `create_card`: "
// Each element of an optional list must be a string, and the refusal names the first bad element's
// kind; anything other than a list or null is refused as expected a sequence. The last three cases
// show that create_card checks subjectId before question, and question before answer and choices,
// while update_card checks answer before choices.
const ArgCase kOptionalListCases[] = {
    {"create_card", R"({"studentId":"s","question":"q","choices":["a",1]})", CHOICES_REFUSED "invalid type: integer `1`, expected a string"},
    {"create_card", R"({"studentId":"s","question":"q","choices":[null]})", CHOICES_REFUSED "invalid type: null, expected a string"},
    {"create_card", R"({"studentId":"s","question":"q","choices":["a",["b"]]})", CHOICES_REFUSED "invalid type: sequence, expected a string"},
    {"create_card", R"({"studentId":"s","question":"q","choices":"a"})", CHOICES_REFUSED "invalid type: string \"a\", expected a sequence"},
    {"create_card", R"({"studentId":"s","question":"q","choices":{}})", CHOICES_REFUSED "invalid type: map, expected a sequence"},
    {"create_card", R"({"studentId":"s","question":"q","choices":7})", CHOICES_REFUSED "invalid type: integer `7`, expected a sequence"},
    // Accepted lists reach the store, which refuses the unknown student: the arguments passed.
    {"create_card", R"({"studentId":"s","question":"q","choices":[]})", "FOREIGN KEY constraint failed"},
    {"create_card", R"({"studentId":"s","question":"q","choices":null})", "FOREIGN KEY constraint failed"},
    {"create_card", R"({"studentId":"s","question":"q"})", "FOREIGN KEY constraint failed"},
    // Only the first refused argument in parameter order is reported.
    {"create_card", R"({"studentId":"s","subjectId":3,"question":null,"choices":"x"})",
     "invalid args `subjectId` for command `create_card`: invalid type: integer `3`, expected a string"},
    {"create_card", R"({"studentId":"s","answer":1,"choices":"x"})",
     "invalid args `question` for command `create_card`: command create_card missing required key question"},
    {"update_card", R"({"id":"c","question":"q","answer":false,"choices":"x"})",
     "invalid args `answer` for command `update_card`: invalid type: boolean `false`, expected a string"},
};
INSTANTIATE_TEST_SUITE_P(OptionalTextList, ArgumentKinds, ::testing::ValuesIn(kOptionalListCases));

#define CORRECT_REFUSED "invalid args `isCorrect` for command `save_attempt`: "
// Nothing is turned into a boolean: 1, "true", 0.0 and null are all refused. studentId is checked
// before cardId and cardId before isCorrect, so each case reports the earliest bad one;
// toggle_subject_publish on an unknown subject succeeds with null.
const ArgCase kBooleanCases[] = {
    {"save_attempt", R"({"studentId":"s","cardId":"c","isCorrect":1})", CORRECT_REFUSED "invalid type: integer `1`, expected a boolean"},
    {"save_attempt", R"({"studentId":"s","cardId":"c","isCorrect":"true"})", CORRECT_REFUSED "invalid type: string \"true\", expected a boolean"},
    {"save_attempt", R"({"studentId":"s","cardId":"c","isCorrect":null})", CORRECT_REFUSED "invalid type: null, expected a boolean"},
    {"save_attempt", R"({"studentId":"s","cardId":"c","isCorrect":0.0})", CORRECT_REFUSED "invalid type: floating point `0.0`, expected a boolean"},
    {"save_attempt", R"({"studentId":"s","cardId":"c"})", CORRECT_REFUSED "command save_attempt missing required key isCorrect"},
    {"save_attempt", R"({"studentId":"s","isCorrect":true})",
     "invalid args `cardId` for command `save_attempt`: command save_attempt missing required key cardId"},
    {"save_attempt", R"({"studentId":5,"isCorrect":1})",
     "invalid args `studentId` for command `save_attempt`: invalid type: integer `5`, expected a string"},
    {"save_attempt", R"({"studentId":"s","cardId":"c","isCorrect":true})", "FOREIGN KEY constraint failed"},
    {"toggle_subject_publish", R"({"subjectId":"none","isPublished":false})", nullptr, "null"},
    {"toggle_subject_publish", R"({"subjectId":"none","isPublished":[true]})",
     "invalid args `isPublished` for command `toggle_subject_publish`: invalid type: sequence, expected a boolean"},
};
INSTANTIATE_TEST_SUITE_P(Boolean, ArgumentKinds, ::testing::ValuesIn(kBooleanCases));

#define QNUM_REFUSED "invalid args `questionNum` for command `verify_security_answer`: "
// i32 accepts exactly -2147483648 through 2147483647. Integers outside that range are an invalid
// value, but any number written with a fraction or an exponent is an invalid type, even a whole
// one: 1.0, and 1e2, which is described as 100.0, while 1e22 keeps its exponent.
const ArgCase kInt32Cases[] = {
    {"verify_security_answer", R"({"questionNum":2147483647,"answer":"a"})", nullptr, "false"},
    {"verify_security_answer", R"({"questionNum":-2147483648,"answer":"a"})", nullptr, "false"},
    {"verify_security_answer", R"({"questionNum":0,"answer":""})", nullptr, "false"},
    {"verify_security_answer", R"({"questionNum":2147483648,"answer":"a"})", QNUM_REFUSED "invalid value: integer `2147483648`, expected i32"},
    {"verify_security_answer", R"({"questionNum":3000000000,"answer":"a"})", QNUM_REFUSED "invalid value: integer `3000000000`, expected i32"},
    {"verify_security_answer", R"({"questionNum":-2147483649,"answer":"a"})", QNUM_REFUSED "invalid value: integer `-2147483649`, expected i32"},
    {"verify_security_answer", R"({"questionNum":18446744073709551615,"answer":"a"})", QNUM_REFUSED "invalid value: integer `18446744073709551615`, expected i32"},
    {"verify_security_answer", R"({"questionNum":1.0,"answer":"a"})", QNUM_REFUSED "invalid type: floating point `1.0`, expected i32"},
    {"verify_security_answer", R"({"questionNum":1e2,"answer":"a"})", QNUM_REFUSED "invalid type: floating point `100.0`, expected i32"},
    {"verify_security_answer", R"({"questionNum":1.5,"answer":"a"})", QNUM_REFUSED "invalid type: floating point `1.5`, expected i32"},
    {"verify_security_answer", R"({"questionNum":1e22,"answer":"a"})", QNUM_REFUSED "invalid type: floating point `1e22`, expected i32"},
    {"verify_security_answer", R"({"questionNum":null,"answer":"a"})", QNUM_REFUSED "invalid type: null, expected i32"},
    {"verify_security_answer", R"({"questionNum":"1","answer":"a"})", QNUM_REFUSED "invalid type: string \"1\", expected i32"},
    {"verify_security_answer", R"({"questionNum":true,"answer":"a"})", QNUM_REFUSED "invalid type: boolean `true`, expected i32"},
    {"verify_security_answer", R"({"answer":"a"})", QNUM_REFUSED "command verify_security_answer missing required key questionNum"},
    {"verify_security_answer", R"({"questionNum":1})",
     "invalid args `answer` for command `verify_security_answer`: command verify_security_answer missing required key answer"},
};
INSTANTIATE_TEST_SUITE_P(Int32, ArgumentKinds, ::testing::ValuesIn(kInt32Cases));

using ArgumentExtraction = CommandTest;

TEST_F(ArgumentExtraction, StringValuesAreDescribedQuotedWithEscapes) {
    EXPECT_EQ(err("check_parent_pin", R"({"pin":{"x":1}})"),
              PIN_REFUSED "invalid type: map, expected a string");
    EXPECT_EQ(err("verify_security_answer", R"({"questionNum":"a\"b\\c\nd\t\r\u0000\u0001\u007f/é"})"),
              QNUM_REFUSED "invalid type: string \"a\\\"b\\\\c\\nd\\t\\r\\0\\u{1}\\u{7f}/é\", expected i32");
}

// A raw bytes payload has no keys, so the first argument a command reads is refused with the
// bytes-payload text, whichever command it is.
TEST_F(ArgumentExtraction, BytesPayloadIsRefusedAtTheFirstArgument) {
    const shell::Payload bytes = shell::RawBytes{{1, 2, 3}};
    CommandReply outcome = client().call("check_parent_pin", bytes);
    EXPECT_TRUE(outcome.answered_by_command);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text,
              "invalid args `pin` for command `check_parent_pin`: command check_parent_pin expected "
              "a value for key pin but the IPC call used a bytes payload");

    // get_cards reads studentId first, so that is the argument refused here.
    outcome = client().call("get_cards", bytes);
    EXPECT_EQ(outcome.text,
              "invalid args `studentId` for command `get_cards`: command get_cards expected a value "
              "for key studentId but the IPC call used a bytes payload");

    // A command without arguments never looks at the payload.
    outcome = client().call("get_students", bytes);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, "[]");
}

TEST_F(ArgumentExtraction, ARefusedCallChangesNothing) {
    // A real student and subject exist, so the only thing that can stop these calls is their
    // arguments.
    const std::string student = add_student("Ann");
    const std::string subject = add_subject("Math");
    const std::string base = R"({"studentId":")" + student + R"(","subjectId":")" + subject + R"(")";
    err("create_card", base + R"(,"question":"q","choices":["a",2]})");
    err("create_card", base + R"(,"question":null})");
    err("toggle_subject_publish", R"({"subjectId":")" + subject + R"(","isPublished":1})");
    err("update_student", R"({"id":")" + student + R"(","name":null})");
    // Afterwards the student has no cards, the subject is still unpublished and the student keeps
    // the name Ann, so each refused call, the null name included, changed nothing in the store.
    EXPECT_EQ(ok("get_cards", R"({"studentId":")" + student + R"("})"), "[]");
    EXPECT_EQ(ok("get_subjects", "{}"),
              R"([{"id":")" + subject + R"(","name":"Math","is_published":false}])");
    EXPECT_EQ(ok("get_students", "{}"), R"([{"id":")" + student + R"(","name":"Ann"}])");
}

// A float and the exact text it must be described with.
struct FloatCase {
    double value;
    const char* text;
};

// Each float is wrapped as floating point in backquotes, with a fraction or an exponent so the
// text reads back as the same float: 100.0 keeps its .0, while 1e22 switches to an exponent.
TEST(DescribeValue, FloatsReadBackToTheSameValueWithAFractionOrAnExponent) {
    const FloatCase cases[] = {
        {1.5, "1.5"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123456.789, "123456.789"},
        {0.0001, "0.0001"},
        {0.00001, "1e-5"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1e22, "1e22"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe_value(shell::Json(c.value)), std::string("floating point `") + c.text + "`") << c.text;
    }
}

// Each JSON kind gets its own word; lists and objects are named without their contents.
TEST(DescribeValue, NamesEveryKindOfValue) {
    using shell::Json;
    EXPECT_EQ(describe_value(Json(nullptr)), "null");
    EXPECT_EQ(describe_value(Json(true)), "boolean `true`");
    EXPECT_EQ(describe_value(Json(-42)), "integer `-42`");
    // Above the signed 64-bit range, yet still named an integer and printed in full.
    EXPECT_EQ(describe_value(Json::parse("9223372036854775808")), "integer `9223372036854775808`");
    EXPECT_EQ(describe_value(Json::parse("-9223372036854775808")), "integer `-9223372036854775808`");
    // The text 2.50 is described by its value, so the trailing zero is dropped.
    EXPECT_EQ(describe_value(Json::parse("2.50")), "floating point `2.5`");
    EXPECT_EQ(describe_value(Json::parse("[1]")), "sequence");
    EXPECT_EQ(describe_value(Json::parse("{}")), "map");
    EXPECT_EQ(describe_value(Json("")), "string \"\"");
    // U+0085 is a control and is escaped; é is printable and stays raw.
    EXPECT_EQ(describe_value(Json("it's \xc2\x85 \xc3\xa9")), "string \"it's \\u{85} \xc3\xa9\"");
}

}  // namespace
}  // namespace lq::app::testing
