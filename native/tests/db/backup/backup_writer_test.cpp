// The backup file's written form, byte for byte, and reading it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "db/backup/backup_reader.h"
#include "db/backup_reference.h"

namespace {

using namespace std::string_literals;
using lq::db::AppBackup;
using lq::db::ExportAttempt;
using lq::db::ExportCard;
using lq::db::ExportStudent;
using lq::db::ExportSubject;
using lq::db::backup_to_pretty_json;
using lq::db::parse_backup;

// Each empty list stays [] on one line and there is no final newline: 2 + 18 + 18 + 15 + 17 + 1
// bytes makes 71.
TEST(BackupWriter, EmptyDatabaseIsSixLinesOf71Bytes) {
    const std::string text = backup_to_pretty_json(AppBackup{});
    EXPECT_EQ(text, "{\n  \"students\": [],\n  \"subjects\": [],\n  \"cards\": [],\n  \"attempts\": []\n}");
    EXPECT_EQ(text.size(), 71u);
    const auto back = parse_backup(text);
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(*back, AppBackup{});
}

// A full list opens onto objects indented two spaces per level. An empty list in the same document
// stays [].
TEST(BackupWriter, WorkedExampleWithOneStudentAndOneSubject) {
    AppBackup b;
    b.students = {ExportStudent{"0b5c7a4e-1f2d-4c3b-9a8e-7d6c5b4a3f21", "Learner", "Unassigned"}};
    b.subjects = {ExportSubject{"9f8e7d6c-5b4a-4321-8fed-cba987654321", "Reading", 1}};
    EXPECT_EQ(backup_to_pretty_json(b),
              "{\n"
              "  \"students\": [\n"
              "    {\n"
              "      \"id\": \"0b5c7a4e-1f2d-4c3b-9a8e-7d6c5b4a3f21\",\n"
              "      \"display_name\": \"Learner\",\n"
              "      \"grade_range\": \"Unassigned\"\n"
              "    }\n"
              "  ],\n"
              "  \"subjects\": [\n"
              "    {\n"
              "      \"id\": \"9f8e7d6c-5b4a-4321-8fed-cba987654321\",\n"
              "      \"name\": \"Reading\",\n"
              "      \"is_published\": 1\n"
              "    }\n"
              "  ],\n"
              "  \"cards\": [],\n"
              "  \"attempts\": []\n"
              "}");
}

// choices and accepted_answers are written as strings holding list text, with their quotes
// escaped, not as nested arrays. The missing subject is written as null.
TEST(BackupWriter, CardWithoutSubjectWritesNullAndStoredListsAsStrings) {
    AppBackup b;
    b.cards = {ExportCard{"c1", "multiple_choice", "Is the sky blue?", R"(["*True","False"])", R"(["True"])",
                          "parent", "active", "Unassigned", 1, std::nullopt, "s1"}};
    b.attempts = {ExportAttempt{3, "s1", "c1", "Not tracked yet", 1, 1, "2024-05-06 07:08:09"}};
    EXPECT_EQ(backup_to_pretty_json(b),
              "{\n"
              "  \"students\": [],\n"
              "  \"subjects\": [],\n"
              "  \"cards\": [\n"
              "    {\n"
              "      \"id\": \"c1\",\n"
              "      \"type\": \"multiple_choice\",\n"
              "      \"question\": \"Is the sky blue?\",\n"
              "      \"choices\": \"[\\\"*True\\\",\\\"False\\\"]\",\n"
              "      \"accepted_answers\": \"[\\\"True\\\"]\",\n"
              "      \"source\": \"parent\",\n"
              "      \"status\": \"active\",\n"
              "      \"grade_range\": \"Unassigned\",\n"
              "      \"difficulty\": 1,\n"
              "      \"subject_id\": null,\n"
              "      \"student_id\": \"s1\"\n"
              "    }\n"
              "  ],\n"
              "  \"attempts\": [\n"
              "    {\n"
              "      \"id\": 3,\n"
              "      \"student_id\": \"s1\",\n"
              "      \"card_id\": \"c1\",\n"
              "      \"submitted_answer\": \"Not tracked yet\",\n"
              "      \"is_correct\": 1,\n"
              "      \"attempt_number\": 1,\n"
              "      \"attempted_at\": \"2024-05-06 07:08:09\"\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(BackupWriter, StringEscapesAndRawCharacters) {
    AppBackup b;
    b.students = {ExportStudent{"q\"b\\s/", "\b\t\n\f\r|\x01\x1b\x1f|\0"s, "\x7f caf\xc3\xa9 \xf0\x9f\x98\x80"}};
    const std::string text = backup_to_pretty_json(b);
    EXPECT_NE(text.find(R"("id": "q\"b\\s/",)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("display_name": "\b\t\n\f\r|\u0001\u001b\u001f|\u0000",)"), std::string::npos) << text;
    EXPECT_NE(text.find("\"grade_range\": \"\x7f caf\xc3\xa9 \xf0\x9f\x98\x80\"\n"), std::string::npos) << text;
    // The only CR is inside display_name, where it is written escaped, so no raw CR byte may
    // appear anywhere in the text.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// Both int64 ends must be written in plain decimal.
TEST(BackupWriter, IntegerBoundsInDecimal) {
    AppBackup b;
    b.subjects = {ExportSubject{"a", "b", std::numeric_limits<std::int64_t>::min()},
                  ExportSubject{"c", "d", std::numeric_limits<std::int64_t>::max()}};
    const std::string text = backup_to_pretty_json(b);
    EXPECT_NE(text.find("\"is_published\": -9223372036854775808\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"is_published\": 9223372036854775807\n"), std::string::npos) << text;
}

// Rows are deliberately out of id order (s2 before s1). The test covers empty texts, a card
// missing each optional id, both int64 ends in every integer column, and a text holding NUL and
// every escape. Reading the text back must give the whole structure back, equal in every field.
TEST(BackupWriter, RoundTripKeepsEveryFieldAndOrder) {
    AppBackup b;
    const std::string awkward = "say \"hi\"\\ \b\f\n\r\t\x01\x1b\x7f / \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\0end"s;
    b.students = {ExportStudent{"s2", awkward, ""}, ExportStudent{"s1", "B", "Unassigned"}};
    b.subjects = {ExportSubject{"j", awkward, std::numeric_limits<std::int64_t>::min()},
                  ExportSubject{"k", "", std::numeric_limits<std::int64_t>::max()}};
    b.cards = {ExportCard{"c1", "multiple_choice", awkward, R"(["*True","False"])", R"(["True"])", "parent",
                          "active", "Unassigned", -1, std::nullopt, "s1"},
               ExportCard{"c2", "text", "", "[]", R"([""])", "p", "a", "g", 0, "j", std::nullopt}};
    b.attempts = {ExportAttempt{std::numeric_limits<std::int64_t>::max(), "s1", "c1", awkward, 2, -3, awkward},
                  ExportAttempt{std::numeric_limits<std::int64_t>::min(), "s2", "c2", "", 0, 0, ""}};
    const std::string text = backup_to_pretty_json(b);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    const auto back = parse_backup(text);
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(*back, b);
}

// Reparsing the text with the library and dumping it at indent 2 must give the same bytes.
TEST(BackupWriter, TextIsTheLibraryTwoSpaceFormOfItsOwnDocument) {
    AppBackup b;
    b.students = {ExportStudent{"s1", "multi\nline \"name\"", "G"}, ExportStudent{"s2", "", ""}};
    b.subjects = {ExportSubject{"j", "N", 0}};
    b.cards = {ExportCard{"c", "t", "q", "[]", "[\"\"]", "p", "a", "g", 5, "j", std::nullopt}};
    b.attempts = {ExportAttempt{1, "s1", "c", "", 0, 1, "t"}, ExportAttempt{2, "s2", "c", "x", 1, 2, "u"}};
    const std::string text = backup_to_pretty_json(b);
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2), text);
}

// The byte 0xFF is not UTF-8, so it becomes EF BF BD, the UTF-8 form of U+FFFD, and the rest of
// the text is kept.
TEST(BackupWriter, InvalidUtf8IsReplacedRatherThanThrown) {
    AppBackup b;
    b.students = {ExportStudent{"s", "a\xff b", "g"}};
    const std::string text = backup_to_pretty_json(b);
    EXPECT_NE(text.find("\"display_name\": \"a\xef\xbf\xbd b\""), std::string::npos) << text;
}

}  // namespace
