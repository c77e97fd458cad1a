// What the backup reader accepts: both record forms mixed freely, members in any order, unknown
// keys at any depth, optional texts left out, and white space anywhere between tokens.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "db/backup/backup_reader.h"

namespace {

using lq::db::AppBackup;
using lq::db::ExportAttempt;
using lq::db::ExportCard;
using lq::db::ExportStudent;
using lq::db::ExportSubject;
using lq::db::parse_backup;

AppBackup sample() {
    AppBackup b;
    b.students = {ExportStudent{"s1", "Learner", "Unassigned"}};
    b.subjects = {ExportSubject{"j1", "Reading", 1}};
    b.cards = {ExportCard{"c1", "text", "Q?", "[]", "[\"A\"]", "parent", "active", "Unassigned", 1, std::nullopt,
                          "s1"}};
    b.attempts = {ExportAttempt{7, "s1", "c1", "Not tracked yet", 0, 2, "2024-01-02 03:04:05"}};
    return b;
}

AppBackup read_ok(std::string_view text) {
    auto result = parse_backup(text);
    EXPECT_TRUE(result.has_value()) << result.error().text();
    return result.has_value() ? *result : AppBackup{};
}

// Three spellings of the same one-row-per-table backup must each decode to sample(): named
// members, bare positional arrays, and a mix of the two.
TEST(BackupRead, SameDocumentInObjectArrayAndMixedForms) {
    const char* object_form = R"({
  "students": [{"id": "s1", "display_name": "Learner", "grade_range": "Unassigned"}],
  "subjects": [{"id": "j1", "name": "Reading", "is_published": 1}],
  "cards": [{"id": "c1", "type": "text", "question": "Q?", "choices": "[]", "accepted_answers": "[\"A\"]",
             "source": "parent", "status": "active", "grade_range": "Unassigned", "difficulty": 1,
             "subject_id": null, "student_id": "s1"}],
  "attempts": [{"id": 7, "student_id": "s1", "card_id": "c1", "submitted_answer": "Not tracked yet",
                "is_correct": 0, "attempt_number": 2, "attempted_at": "2024-01-02 03:04:05"}]
})";
    // A top-level array holds the four lists in the fixed order students, subjects, cards,
    // attempts, and each row lists its fields in the struct's order, so the position of each value
    // decides its field.
    const char* array_form = R"([[["s1","Learner","Unassigned"]],[["j1","Reading",1]],)"
                             R"([["c1","text","Q?","[]","[\"A\"]","parent","active","Unassigned",1,null,"s1"]],)"
                             R"([[7,"s1","c1","Not tracked yet",0,2,"2024-01-02 03:04:05"]]])";
    // Top-level members appear in reverse order, and the card's members are reversed too. The card
    // leaves out subject_id altogether, which must read as nullopt, the same as the explicit null
    // in the other two forms.
    const char* mixed = R"({"attempts":[[7,"s1","c1","Not tracked yet",0,2,"2024-01-02 03:04:05"]],)"
                        R"("cards":[{"student_id":"s1","difficulty":1,"grade_range":"Unassigned","status":"active",)"
                        R"("source":"parent","accepted_answers":"[\"A\"]","choices":"[]","question":"Q?",)"
                        R"("type":"text","id":"c1"}],)"
                        R"("subjects":[["j1","Reading",1]],"students":[{"grade_range":"Unassigned",)"
                        R"("display_name":"Learner","id":"s1"}]})";
    EXPECT_EQ(read_ok(object_form), sample());
    EXPECT_EQ(read_ok(array_form), sample());
    EXPECT_EQ(read_ok(mixed), sample());
}

// Rows come back in the order the file gives them (b, a, c), not sorted by id.
TEST(BackupRead, ListsKeepFileOrder) {
    const auto b = read_ok(R"({"students":[["b","B","x"],["a","A","x"],["c","C","x"]],"subjects":[],)"
                           R"("cards":[],"attempts":[]})");
    ASSERT_EQ(b.students.size(), 3u);
    EXPECT_EQ(b.students[0].id, "b");
    EXPECT_EQ(b.students[1].id, "a");
    EXPECT_EQ(b.students[2].id, "c");
}

// Unknown members appear at the top, in a deeply nested value, and inside a subject row. "version"
// appears twice, and the unknown "nested" value repeats the key "c". "Name" differs from "name"
// only in case, so it must be ignored rather than overwrite "N" with 1.
TEST(BackupRead, UnknownKeysReadAsIfAbsent) {
    const auto b = read_ok(R"({"version":3,"comment":"made by hand \uDC00","students":[],)"
                           R"("nested":{"a":[{"b":[1,2.5,-3e-2,{"c":null,"c":true}]}],"d":{}},)"
                           R"("subjects":[{"id":"j","extra":[[]],"name":"N","is_published":0,"Name":1}],)"
                           R"("cards":[],"attempts":[],"version":4})");
    ASSERT_EQ(b.subjects.size(), 1u);
    // "Name":1 was skipped, so is_published is the 0 given by the real key.
    EXPECT_EQ(b.subjects[0], (ExportSubject{"j", "N", 0}));
    EXPECT_TRUE(b.students.empty());
}

// A card that omits both subject_id and student_id gets nullopt for each. choices is kept as text
// even though it is not a JSON list, accepted_answers may be empty, and difficulty may be
// negative.
TEST(BackupRead, CardWithoutSubjectAndStudentKeysHasNeither) {
    const auto b = read_ok(R"({"students":[],"subjects":[],"attempts":[],"cards":[{"id":"c","type":"t",)"
                           R"("question":"q","choices":"not json","accepted_answers":"","source":"s",)"
                           R"("status":"x","grade_range":"g","difficulty":-4}]})");
    ASSERT_EQ(b.cards.size(), 1u);
    EXPECT_EQ(b.cards[0], (ExportCard{"c", "t", "q", "not json", "", "s", "x", "g", -4, std::nullopt, std::nullopt}));
}

// Both int64 ends are checked, as well as 0 and -1. The minimum's magnitude is one more than the
// maximum's, so the two ends are not mirror images.
TEST(BackupRead, IntegersOverTheWholeSignedRange) {
    const auto b = read_ok(R"({"students":[],"subjects":[["a","b",-9223372036854775808],["c","d",9223372036854775807],)"
                           R"(["e","f",0],["g","h",-1]],"cards":[],"attempts":[]})");
    ASSERT_EQ(b.subjects.size(), 4u);
    EXPECT_EQ(b.subjects[0].is_published, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(b.subjects[1].is_published, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(b.subjects[2].is_published, 0);
    EXPECT_EQ(b.subjects[3].is_published, -1);
}

// Space, CR, LF and tab appear before the document, around every colon, comma and bracket, and
// after the closing brace. None of it may count as content.
TEST(BackupRead, WhiteSpaceBetweenAllTokensAndAfterTheDocument) {
    const auto b = read_ok(" \r\n\t{ \"students\" :\r\n[ [ \"a\" ,\t\"b\" , \"c\" ] ] ,\"subjects\":[ ] ,"
                           "\"cards\" : [ ] , \"attempts\" : [ ]\n}\n\n \t\r\n");
    ASSERT_EQ(b.students.size(), 1u);
    EXPECT_EQ(b.students[0], (ExportStudent{"a", "b", "c"}));
}

TEST(BackupRead, EscapedTabIsATabWhileARawTabIsRefused) {
    const auto b = read_ok(R"({"students":[["a\tb","\u0009","x"]],"subjects":[],"cards":[],"attempts":[]})");
    ASSERT_EQ(b.students.size(), 1u);
    EXPECT_EQ(b.students[0].id, "a\tb");
    EXPECT_EQ(b.students[0].display_name, "\t");
    // This is an ordinary string literal, not a raw one, so \t puts a real tab byte inside the
    // quoted id.
    EXPECT_FALSE(parse_backup("{\"students\":[[\"a\tb\",\"c\",\"x\"]]}").has_value());
}

TEST(BackupRead, KeysMatchAfterTheirEscapes) {
    const auto b = read_ok(R"({"\u0073tudents":[],"sub\u006aects":[],"cards":[],"attempt\u0073":[]})");
    EXPECT_EQ(b, AppBackup{});
}

TEST(BackupRead, MillionOpenBracketsInAnUnknownKeyAreRefusedCleanly) {
    const std::string text = "{\"students\":[],\"x\":" + std::string(1'000'000, '[');
    const auto result = parse_backup(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), "EOF while parsing a list at line 1 column " + std::to_string(text.size()));
}

// A million-deep but balanced value under an unknown key must be skipped whole, after which the
// four empty lists follow.
TEST(BackupRead, MillionNestedBracketsInAnUnknownKeyAreSkipped) {
    const std::string text = "{\"x\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') +
                             ",\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[]}";
    EXPECT_EQ(read_ok(text), AppBackup{});
}

}  // namespace
