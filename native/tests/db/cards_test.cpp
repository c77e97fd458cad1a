// Card storage: what the writes store, how the reads turn stored texts back into cards, and
// the two card lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/queries/cards.h"
#include "db/sql_trace.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using Choices = std::optional<std::vector<std::string>>;

// Raw column values of one cards row, read with no conversion so the tests see exactly what the
// writes stored; a NULL column reads as an absent optional.
struct StoredCard {
    std::optional<std::string> type, question, choices, accepted_answers, source, status,
        grade_range, subject_id, student_id;
    std::optional<std::int64_t> difficulty;
};

StoredCard stored(lq::testing::MigratedDatabase& db, const std::string& id) {
    // One query per column against the row with this id; every column but difficulty is read as
    // text.
    auto column = [&](const char* name) {
        return db.text(std::string("SELECT ") + name + " FROM cards WHERE id = ?1", id);
    };
    return {column("type"),        column("question"), column("choices"),
            column("accepted_answers"), column("source"), column("status"),
            column("grade_range"), column("subject_id"), column("student_id"),
            db.integer("SELECT difficulty FROM cards WHERE id = ?1", id)};
}

// One write case: the card description and the three derived columns expected after both
// insert_card and update_card_row.
struct WriteCase {
    const char* what;
    std::string card_json;
    std::string type;
    std::string choices;
    std::string accepted_answers;
};

// R"(...)" keeps the JSON readable; "\u3000" and friends are written as UTF-8 bytes.
const std::vector<WriteCase> kWriteCases = {
    {"true/false", R"({"q":"Q","choices":["*True","False"]})", "multiple_choice",
     R"(["*True","False"])", R"(["True"])"},
    {"second of two starred", R"({"q":"Q","choices":["A","*B","*C"]})", "multiple_choice",
     R"(["A","*B","*C"])", R"(["B"])"},
    {"blanks around the starred word", R"({"q":"Q","choices":["*  word  ","x"]})",
     "multiple_choice", R"(["*  word  ","x"])", R"(["word"])"},
    {"a star inside an element marks nothing", R"({"q":"Q","choices":["a*b","c"]})",
     "multiple_choice", R"(["a*b","c"])", R"([""])"},
    {"empty first element skipped", R"({"q":"Q","choices":["","*True"]})", "multiple_choice",
     R"(["","*True"])", R"(["True"])"},
    {"a is ignored for a choice card", R"({"q":"Q","a":"ignored","choices":["*x"]})",
     "multiple_choice", R"(["*x"])", R"(["x"])"},
    {"a lone star gives the empty answer", R"({"q":"Q","choices":["*","*later"]})",
     "multiple_choice", R"(["*","*later"])", R"([""])"},
    {"Unicode white space trimmed", "{\"q\":\"Q\",\"choices\":[\"*\u3000\u00a0\\t\u2028w o\u0085\u202f\u205f\u1680\u2000\u200a\"]}",
     "multiple_choice", "[\"*\u3000\u00a0\\t\u2028w o\u0085\u202f\u205f\u1680\u2000\u200a\"]",
     R"(["w o"])"},
    {"characters outside White_Space kept", "{\"q\":\"Q\",\"choices\":[\"*\u200bw\u180e\"]}",
     "multiple_choice", "[\"*\u200bw\u180e\"]", "[\"\u200bw\u180e\"]"},
    {"escaping of the compact lists", R"({"q":"Q","choices":["*a\"b\\c\u001b\b\f\n\r/\u007f","é"]})",
     "multiple_choice", "[\"*a\\\"b\\\\c\\u001b\\b\\f\\n\\r/\x7f\",\"é\"]",
     "[\"a\\\"b\\\\c\\u001b\\b\\f\\n\\r/\x7f\"]"},
    {"empty choices: text card with the answer untrimmed", R"({"q":"Q","a":"  ans ","choices":[]})",
     "text", "[]", R"(["  ans "])"},
    {"no choices and no answer", R"({"q":""})", "text", "[]", R"([""])"},
    {"null choices", R"({"q":"Q","a":"x","choices":null})", "text", "[]", R"(["x"])"},
    {"array form with four nulls", R"(["Q",null,null,null,null])", "text", "[]", R"([""])"},
};

// The table shows the rules: a non-empty choice list makes a multiple_choice card whose accepted
// answer is the first element starting with a star, star removed and Unicode white space trimmed,
// or the empty string when none does; a lone star gives the empty answer and later starred
// elements are ignored. With no choices, null or empty, the card is text, choices are stored as []
// and the answer is a as given, untrimmed, or empty when a is missing.
TEST(CardWrites, StoreTypeChoicesAndAcceptedAnswer) {
    lq::testing::MigratedDatabase db;
    int n = 0;
    for (const auto& c : kWriteCases) {
        SCOPED_TRACE(c.what);
        auto id = insert_card(db.connection(), c.card_json);
        ASSERT_TRUE(id) << id.error().message;
        StoredCard row = stored(db, *id);
        EXPECT_EQ(row.type, c.type);
        // Choices are stored re-serialized compactly: quote, backslash and control characters are
        // escaped, with short forms where JSON has them, while the slash, DEL and non-ASCII text
        // are written raw.
        EXPECT_EQ(row.choices, c.choices);
        EXPECT_EQ(row.accepted_answers, c.accepted_answers);

        // update_card_row derives the same values for an existing card.
        const std::string other = "other-" + std::to_string(++n);
        // A fresh card per case, so each update starts from a row that no earlier case has
        // changed.
        db.add_card(other, std::nullopt);
        ASSERT_TRUE(update_card_row(db.connection(), other, c.card_json));
        StoredCard updated = stored(db, other);
        EXPECT_EQ(updated.type, c.type);
        EXPECT_EQ(updated.choices, c.choices);
        EXPECT_EQ(updated.accepted_answers, c.accepted_answers);
    }
}

TEST(CardWrites, InsertFillsFixedColumnsAndANewId) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    db.add_subject("sub1");
    auto id = insert_card(db.connection(),
                          R"({"q":" Is it? ","choices":["*True","False"],"subject_id":"sub1","student_id":"s1"})");
    ASSERT_TRUE(id) << id.error().message;
    // The 4 fixes the version and [89ab] the variant digit of a version-4 UUID in its text form.
    EXPECT_THAT(*id, ::testing::MatchesRegex(
                         "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    StoredCard row = stored(db, *id);
    // The question is stored untrimmed, and source, status, grade_range and difficulty get parent,
    // active, Unassigned and 1.
    EXPECT_EQ(row.question, " Is it? ");
    EXPECT_EQ(row.source, "parent");
    EXPECT_EQ(row.status, "active");
    EXPECT_EQ(row.grade_range, "Unassigned");
    EXPECT_EQ(row.difficulty, 1);
    EXPECT_EQ(row.subject_id, "sub1");
    EXPECT_EQ(row.student_id, "s1");

    auto second = insert_card(db.connection(), R"({"q":"Q"})");
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *id);
}

TEST(CardWrites, EmptyOrMissingIdsAreStoredAsNull) {
    lq::testing::MigratedDatabase db;
    // An empty string, a missing key and null all store subject_id and student_id as NULL.
    for (const char* json : {R"({"q":"Q","subject_id":"","student_id":""})", R"({"q":"Q"})",
                             R"({"q":"Q","subject_id":null,"student_id":null})"}) {
        SCOPED_TRACE(json);
        auto id = insert_card(db.connection(), json);
        ASSERT_TRUE(id) << id.error().message;
        StoredCard row = stored(db, *id);
        EXPECT_EQ(row.subject_id, std::nullopt);
        EXPECT_EQ(row.student_id, std::nullopt);
        // The count checks in SQL that both columns are really NULL, not only that they read back
        // as absent.
        EXPECT_EQ(db.integer("SELECT count(*) FROM cards WHERE id = ?1 AND subject_id IS NULL "
                             "AND student_id IS NULL",
                             *id),
                  1);
    }
}

// Only type, question, choices, accepted_answers and subject_id follow the new description;
// student_id, source, status, grade_range and difficulty keep their stored values, even when
// student_id is given.
TEST(CardWrites, UpdateChangesOnlyTheEditableColumns) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    db.add_student("s2");
    db.add_subject("sub1");
    // The row is written directly so every column holds a value insert_card would not produce,
    // making any unwanted change visible.
    db.exec("INSERT INTO cards (id, type, question, choices, accepted_answers, source, status, "
            "grade_range, difficulty, subject_id, student_id) VALUES ('c1', 'text', 'old', '[]', "
            "'[\"old\"]', 'import', 'paused', 'K-2', 3, 'sub1', 's1')");

    ASSERT_TRUE(update_card_row(db.connection(), "c1",
                                R"({"q":"new","choices":["*A","B"],"student_id":"s2"})"));
    StoredCard row = stored(db, "c1");
    EXPECT_EQ(row.type, "multiple_choice");
    EXPECT_EQ(row.question, "new");
    EXPECT_EQ(row.choices, R"(["*A","B"])");
    EXPECT_EQ(row.accepted_answers, R"(["A"])");
    EXPECT_EQ(row.subject_id, std::nullopt);  // absent subject clears it
    EXPECT_EQ(row.student_id, "s1");          // never changed by an update
    EXPECT_EQ(row.source, "import");
    EXPECT_EQ(row.status, "paused");
    EXPECT_EQ(row.grade_range, "K-2");
    EXPECT_EQ(row.difficulty, 3);

    // Giving subject_id again sets it, so the earlier clearing came from its absence.
    ASSERT_TRUE(update_card_row(db.connection(), "c1", R"({"q":"new","subject_id":"sub1"})"));
    EXPECT_EQ(stored(db, "c1").subject_id, "sub1");

    // An id that names no card changes nothing and succeeds.
    ASSERT_TRUE(update_card_row(db.connection(), "nope", R"({"q":"x"})"));
    EXPECT_EQ(db.count("SELECT count(*) FROM cards"), 1);
}

// Each reader refusal fails both writes with error code 0 and the reader's message, position
// included, and neither write touches the table.
TEST(CardWrites, UnreadableDescriptionFailsWithTheReadersTextAndWritesNothing) {
    struct Case {
        std::string json;
        std::string message_start;
    };
    const std::vector<Case> cases = {
        {"{}", "missing field `q` at line 1 column 2"},
        {R"(["Q",null,null,null])", "invalid length 4, expected struct IncomingCard with 5 elements"},
        {R"(["Q",null,null,null,null,null])", "trailing characters"},
        {R"({"q":"Q","subject_id":null,"subject_id":"x"})", "duplicate field `subject_id`"},
        {R"({"q":null})", "invalid type: null, expected a string"},
        {R"({"q":"Q","choices":"x"})", "invalid type: string \"x\", expected a sequence"},
        {"5", "invalid type: integer `5`, expected struct IncomingCard"},
    };
    lq::testing::MigratedDatabase db;
    // The fourth argument sets the question, checked at the end to show the failed updates left c1
    // as it was.
    db.add_card("c1", std::nullopt, std::nullopt, "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto inserted = insert_card(db.connection(), c.json);
        ASSERT_FALSE(inserted);
        EXPECT_EQ(inserted.error().code, 0);
        EXPECT_THAT(inserted.error().message, StartsWith(c.message_start));
        EXPECT_THAT(inserted.error().message, ::testing::HasSubstr(" at line 1 column "));

        auto updated = update_card_row(db.connection(), "c1", c.json);
        ASSERT_FALSE(updated);
        // Insert and update read the description the same way, so their messages are identical.
        EXPECT_EQ(updated.error().message, inserted.error().message);
    }
    EXPECT_EQ(db.count("SELECT count(*) FROM cards"), 1);
    EXPECT_EQ(stored(db, "c1").question, "kept");
}

// Ids naming no subject or student are refused by the database's foreign key check, and its
// message is passed through unchanged.
TEST(CardWrites, MissingSubjectOrStudentFailsTheForeignKey) {
    lq::testing::MigratedDatabase db;
    db.add_card("c1", std::nullopt);
    for (const char* json : {R"({"q":"Q","subject_id":"ghost"})", R"({"q":"Q","student_id":"ghost"})"}) {
        SCOPED_TRACE(json);
        auto inserted = insert_card(db.connection(), json);
        ASSERT_FALSE(inserted);
        EXPECT_EQ(inserted.error().message, "FOREIGN KEY constraint failed");
    }
    auto updated = update_card_row(db.connection(), "c1", R"({"q":"new","subject_id":"ghost"})");
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().message, "FOREIGN KEY constraint failed");
    EXPECT_EQ(db.count("SELECT count(*) FROM cards"), 1);
    // Question? is the question add_card gives, so this shows the failed update changed nothing.
    EXPECT_EQ(stored(db, "c1").question, "Question?");
}

// One read case: the stored choices and accepted_answers texts, and the choices and answer a
// loaded card should carry.
struct ReadCase {
    const char* what;
    std::string choices_text;
    std::string accepted_text;
    Choices choices;
    std::optional<std::string> answer;
};

// When choices parse as a non-empty string list they are returned with answer absent, and the
// first unstarred element equal to the accepted answer gains a star, even if another element
// already has one; both sides are trimmed and only A to Z fold for that comparison, the star goes
// on the element as stored, and later matches stay unstarred. Otherwise choices are absent and
// answer is the first accepted element, untrimmed, or absent when that list is empty.
const std::vector<ReadCase> kReadCases = {
    {"stored star unchanged", R"(["*True","False"])", R"(["True"])",
     std::vector<std::string>{"*True", "False"}, std::nullopt},
    {"an equal unstarred element gains a second star", R"(["*True","true"])", R"(["True"])",
     std::vector<std::string>{"*True", "*true"}, std::nullopt},
    {"no star: first trimmed, case-folded match only", R"(["true","TRUE"])", R"([" True"])",
     std::vector<std::string>{"*true", "TRUE"}, std::nullopt},
    {"star added to the element as stored, blanks kept", R"(["a"," b\t"])", "[\"B\u3000\"]",
     std::vector<std::string>{"a", "* b\t"}, std::nullopt},
    {"only A to Z fold", "[\"\u00e9\"]", "[\"\u00c9\"]", std::vector<std::string>{"\u00e9"},
     std::nullopt},
    {"no accepted answer", R"(["a"])", "[]", std::vector<std::string>{"a"}, std::nullopt},
    {"damaged accepted list", R"(["a"])", "null", std::vector<std::string>{"a"}, std::nullopt},
    {"numbers are not a choice list", "[1,2]", R"(["x"])", std::nullopt, "x"},
    {"text that is not JSON", "not json", R"(["x","y"])", std::nullopt, "x"},
    {"trailing characters after the list", R"(["a"] x)", R"(["x"])", std::nullopt, "x"},
    {"an object is not a list", R"({"a":1})", R"(["x"])", std::nullopt, "x"},
    {"both empty", "[]", "[]", std::nullopt, std::nullopt},
    {"empty answer is present", "[]", R"([""])", std::nullopt, ""},
    {"answer not trimmed", "[]", R"([" a "])", std::nullopt, " a "},
    {"white space around the list is fine", " [\"a\"]\r\n", "\t[\"A\"] ",
     std::vector<std::string>{"*a"}, std::nullopt},
};

// Each case gets its own student holding one card, so both loaders must return exactly that card;
// the subject is published because load_study_session only returns cards of published subjects.
TEST(CardReads, ChoicesAndAnswerFromStoredTexts) {
    lq::testing::MigratedDatabase db;
    db.add_subject("sub1");
    db.exec("UPDATE subjects SET is_published = 1");
    int n = 0;
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(c.what);
        // One student per case, holding just that card.
        const std::string student = "s" + std::to_string(++n);
        db.add_student(student);
        // ?1 fills both the id and the student_id, so each card id equals its student's id.
        db.exec("INSERT INTO cards (id, type, question, choices, accepted_answers, subject_id, "
                "student_id) VALUES (?1, 'text', 'Q', ?2, ?3, 'sub1', ?1)",
                student, c.choices_text, c.accepted_text);
        // Both loaders decode the stored texts the same way, so each case is checked against each.
        for (auto cards : {load_cards(db.connection(), student),
                           load_study_session(db.connection(), student, std::nullopt)}) {
            ASSERT_TRUE(cards) << cards.error().message;
            ASSERT_EQ(cards->size(), 1u);
            EXPECT_EQ(cards->front().choices, c.choices);
            EXPECT_EQ(cards->front().answer, c.answer);
        }
    }
}

// Round trip through insert_card and load_cards: the starred list comes back as stored with no
// answer, a text card's answer keeps its blanks, and a card written without a reads back with the
// empty answer.
TEST(CardReads, WrittenCardsReadBack) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    auto choice = insert_card(db.connection(), R"({"q":"TF","choices":["*True","False"],"student_id":"s1"})");
    auto text = insert_card(db.connection(), R"({"q":"T","a":" x ","student_id":"s1"})");
    auto blank = insert_card(db.connection(), R"({"q":"B","student_id":"s1"})");
    ASSERT_TRUE(choice && text && blank);
    auto cards = load_cards(db.connection(), "s1");
    ASSERT_TRUE(cards) << cards.error().message;
    ASSERT_EQ(cards->size(), 3u);
    for (const auto& card : *cards) {
        EXPECT_EQ(card.student_id, "s1");
        EXPECT_EQ(card.subject_id, std::nullopt);
        if (card.id == *choice) {
            EXPECT_EQ(card.question, "TF");
            EXPECT_EQ(card.choices, (std::vector<std::string>{"*True", "False"}));
            EXPECT_EQ(card.answer, std::nullopt);
        } else if (card.id == *text) {
            EXPECT_EQ(card.choices, std::nullopt);
            EXPECT_EQ(card.answer, " x ");
        } else {
            EXPECT_EQ(card.id, *blank);
            EXPECT_EQ(card.choices, std::nullopt);
            EXPECT_EQ(card.answer, "");
        }
    }
}

// last_attempt_correct comes from the student's own attempt with the greatest id on each card:
// right ends true, wrong ends false, an is_correct of 2 gives no value, and a card never tried has
// none. Archived cards and other students' cards are left out, and an unknown student gets an
// empty list.
TEST(CardReads, LoadCardsReportsTheAttemptWithTheGreatestId) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    db.add_student("s2");
    for (const char* id : {"right", "wrong", "two", "never"}) db.add_card(id, std::string("s1"));
    db.add_card("theirs", std::string("s2"));
    db.add_card("archived", std::string("s1"));
    db.exec("UPDATE cards SET status = 'archived' WHERE id = 'archived'");
    auto attempt = [&](std::int64_t id, const char* student, const char* card, std::int64_t correct,
                       const char* at) {
        db.exec("INSERT INTO attempts (id, student_id, card_id, submitted_answer, is_correct, "
                "attempt_number, attempted_at) VALUES (?1, ?2, ?3, 'x', ?4, 1, ?5)",
                id, std::string(student), std::string(card), correct, std::string(at));
    };
    // The older attempt carries the later timestamp; the greatest id decides.
    attempt(1, "s1", "right", 0, "2030-01-01 00:00:00");
    attempt(5, "s1", "right", 1, "2000-01-01 00:00:00");
    attempt(2, "s1", "wrong", 1, "2000-01-01 00:00:00");
    attempt(6, "s1", "wrong", 0, "2000-01-01 00:00:00");
    attempt(3, "s1", "two", 2, "2000-01-01 00:00:00");
    // Another student's later attempt on s1's card does not count.
    attempt(9, "s2", "right", 0, "2000-01-01 00:00:00");
    attempt(10, "s2", "theirs", 1, "2000-01-01 00:00:00");

    auto cards = load_cards(db.connection(), "s1");
    ASSERT_TRUE(cards) << cards.error().message;
    std::vector<std::pair<std::string, std::optional<bool>>> seen;
    for (const auto& card : *cards) seen.emplace_back(card.id, card.last_attempt_correct);
    EXPECT_THAT(seen, UnorderedElementsAre(std::pair{std::string("right"), std::optional(true)},
                                           std::pair{std::string("wrong"), std::optional(false)},
                                           std::pair{std::string("two"), std::optional<bool>()},
                                           std::pair{std::string("never"), std::optional<bool>()}));

    auto none = load_cards(db.connection(), "nobody");
    ASSERT_TRUE(none);
    EXPECT_THAT(*none, IsEmpty());
}

TEST(CardReads, ColumnOfAnotherKindFailsTheWholeRead) {
    struct Case {
        const char* setup;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"UPDATE cards SET choices = NULL WHERE id = 'c2'",
         "Invalid column type Null at index: 2, name: choices"},
        {"UPDATE cards SET accepted_answers = x'5b5d' WHERE id = 'c2'",
         "Invalid column type Blob at index: 3, name: accepted_answers"},
        {"INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c2', 1.5)",
         "Invalid column type Real at index: 6, name: is_correct"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        // A fresh database per case, so one damaged row does not carry into the next.
        lq::testing::MigratedDatabase db;
        db.add_student("s1");
        db.add_card("c1", std::string("s1"));
        db.add_card("c2", std::string("s1"));
        db.exec(c.setup);
        auto cards = load_cards(db.connection(), "s1");
        ASSERT_FALSE(cards);
        EXPECT_EQ(cards.error().message, c.message);
    }
}

// load_study_session keeps the student's active cards whose subject exists and has is_published
// exactly 1; cards with no subject drop out through the join. The optional subject narrows the
// list by exact text comparison, and no card carries last_attempt_correct, not even c-on with its
// attempt.
TEST(CardReads, StudySessionTakesOnlySubjectsPublishedWithExactlyOne) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    db.add_student("s2");
    for (auto [id, flag] : {std::pair{"off", 0}, std::pair{"on", 1}, std::pair{"two", 2},
                            std::pair{"on2", 1}}) {
        db.add_subject(id);
        db.exec("UPDATE subjects SET is_published = ?1 WHERE id = ?2", std::int64_t{flag},
                std::string(id));
    }
    db.add_card("c-off", std::string("s1"), std::string("off"));
    db.add_card("c-on", std::string("s1"), std::string("on"));
    db.add_card("c-two", std::string("s1"), std::string("two"));
    db.add_card("c-on2", std::string("s1"), std::string("on2"));
    db.add_card("c-none", std::string("s1"));
    db.add_card("c-archived", std::string("s1"), std::string("on"));
    db.exec("UPDATE cards SET status = 'archived' WHERE id = 'c-archived'");
    db.add_card("c-theirs", std::string("s2"), std::string("on"));
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c-on', 1)");

    // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros only work in functions
    // returning void and this lambda returns the ids.
    auto ids = [&](const std::optional<std::string>& subject) {
        std::vector<std::string> found;
        auto cards = load_study_session(db.connection(), "s1", subject);
        EXPECT_TRUE(cards) << cards.error().message;
        if (cards) {
            for (const auto& card : *cards) {
                EXPECT_EQ(card.last_attempt_correct, std::nullopt);
                found.push_back(card.id);
            }
        }
        return found;
    };
    EXPECT_THAT(ids(std::nullopt), UnorderedElementsAre("c-on", "c-on2"));
    EXPECT_THAT(ids(std::string("on")), ElementsAre("c-on"));
    EXPECT_THAT(ids(std::string("off")), IsEmpty());
    EXPECT_THAT(ids(std::string("two")), IsEmpty());
    EXPECT_THAT(ids(std::string("ON")), IsEmpty());  // exact text comparison

    // A subject that is gone: its cards lose the subject and leave every study list.
    db.exec("DELETE FROM subjects WHERE id = 'on2'");
    EXPECT_THAT(ids(std::nullopt), ElementsAre("c-on"));
}

// remove_card deletes the card's attempts and then the card, leaving other cards and their
// attempts; an id naming no card still succeeds.
TEST(CardRemoval, RemovesTheCardAndOnlyItsAttempts) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    db.add_card("c1", std::string("s1"));
    db.add_card("c2", std::string("s1"));
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c1', 1), "
            "('s1', 'c1', 0), ('s1', 'c2', 1)");
    ASSERT_TRUE(remove_card(db.connection(), "c1"));
    EXPECT_EQ(db.count("SELECT count(*) FROM cards WHERE id = 'c1'"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM attempts WHERE card_id = 'c1'"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM cards"), 1);
    EXPECT_EQ(db.count("SELECT count(*) FROM attempts"), 1);

    ASSERT_TRUE(remove_card(db.connection(), "no such card"));
    EXPECT_EQ(db.count("SELECT count(*) FROM cards"), 1);
}

// The trace records every statement the three calls send, in order and with all their whitespace,
// so editing a query string, even its indentation, fails this test. The study query has no
// attempts join, and remove_card deletes attempts before the card.
TEST(CardStatements, TextsAsTheEngineSeesThem) {
    lq::testing::MigratedDatabase db;
    db.add_student("s1");
    // Attached before the calls so it sees each of their statements.
    lq::testing::SqlTrace trace(db.connection());
    ASSERT_TRUE(load_cards(db.connection(), "s1"));
    ASSERT_TRUE(load_study_session(db.connection(), "s1", std::nullopt));
    ASSERT_TRUE(remove_card(db.connection(), "x"));
    EXPECT_THAT(
        trace.statements(),
        ElementsAre(
            "\n        SELECT c.id, c.question, c.choices, c.accepted_answers, c.subject_id, "
            "c.student_id, latest_attempt.is_correct\n        FROM cards c\n        LEFT JOIN (\n"
            "            SELECT card_id, is_correct\n            FROM attempts\n"
            "            WHERE student_id = ?1 AND id IN (\n"
            "                SELECT MAX(id) FROM attempts WHERE student_id = ?1 GROUP BY card_id\n"
            "            )\n        ) AS latest_attempt ON c.id = latest_attempt.card_id\n"
            "        WHERE c.status = 'active' AND c.student_id = ?1\n    ",
            "\n        SELECT c.id, c.question, c.choices, c.accepted_answers, c.subject_id, "
            "c.student_id\n        FROM cards c\n        JOIN subjects s ON c.subject_id = s.id\n"
            "        WHERE c.status = 'active' \n          AND c.student_id = ?1 \n"
            "          AND s.is_published = 1\n          AND (?2 IS NULL OR c.subject_id = ?2)\n    ",
            "DELETE FROM attempts WHERE card_id = ?1", "DELETE FROM cards WHERE id = ?1"));
}

}  // namespace
}  // namespace lq::db
