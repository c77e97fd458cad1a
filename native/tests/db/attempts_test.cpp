/*
 * Tests how quiz attempts are recorded and how a student's dashboard rows are loaded from a
 * migrated test database. The fixture adds two students, two subjects and three cards, one of them
 * with no subject. record() inserts through insert_attempt, last_number() reads back the newest
 * row's attempt_number, and report_cards() gives ann's sorted card ids for a subject filter. Plain
 * SQL through db deletes, changes or adds rows that insert_attempt would never make, to show how
 * numbering and the report cope with them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/clock/local_time.h"
#include "db/queries/attempts.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

class Attempts : public ::testing::Test {
protected:
    void SetUp() override {
        db.add_student("ann");
        db.add_student("bob");
        db.add_subject("maths");
        db.add_subject("art");
        db.add_card("c-maths", "ann", "maths", "2+2?");
        db.add_card("c-art", "ann", "art", "Colour?");
        db.add_card("c-none", "ann", std::nullopt, "Free?");
    }
    // ASSERT_TRUE inside a helper leaves only the helper, so the calling test carries on after a
    // failed insert.
    void record(const char* student, const char* card, bool correct = true) {
        auto done = insert_attempt(db.connection(), student, card, correct);
        ASSERT_TRUE(done) << done.error().message;
    }
    // Reads the newest row by id for the pair, or -1 when there is none.
    std::int64_t last_number(const char* student, const char* card) {
        return db.integer("SELECT attempt_number FROM attempts WHERE student_id = ?1 AND "
                          "card_id = ?2 ORDER BY id DESC LIMIT 1",
                          std::string(student), std::string(card))
            .value_or(-1);
    }
    // Sorting makes the comparison ignore the report's own order. A failed load records a failure
    // and gives an empty list.
    std::vector<std::string> report_cards(const std::optional<std::string>& subject) {
        auto rows = load_dashboard_attempts(db.connection(), "ann", subject);
        EXPECT_TRUE(rows) << rows.error().message;
        std::vector<std::string> cards;
        if (rows) {
            for (const auto& row : rows->records()) cards.emplace_back(row.card_id);
        }
        std::sort(cards.begin(), cards.end());
        return cards;
    }

    lq::testing::MigratedDatabase db;
};

TEST_F(Attempts, NumberingCountsPerStudentAndCard) {
    const struct {
        const char* student;
        const char* card;
        std::int64_t number;
    } steps[] = {
        {"ann", "c-maths", 1}, {"ann", "c-maths", 2}, {"ann", "c-art", 1},
        {"ann", "c-maths", 3}, {"bob", "c-maths", 1}, {"bob", "c-maths", 2},
        {"ann", "c-art", 2},
    };
    // Each insert gives one more than that student's last number for that card. Other cards and
    // students do not shift it, so bob's first c-maths attempt is 1 even after ann's three.
    for (const auto& step : steps) {
        record(step.student, step.card);
        EXPECT_EQ(last_number(step.student, step.card), step.number)
            << step.student << " " << step.card;
    }
}

TEST_F(Attempts, NumberingFollowsTheHighestRemainingAndRestartsWhenCleared) {
    for (int i = 0; i < 3; ++i) record("ann", "c-maths");
    // Removing 3 from 1, 2, 3 leaves 2 as the highest, so the next number is 3 again.
    db.exec("DELETE FROM attempts WHERE attempt_number = 3");
    record("ann", "c-maths");
    EXPECT_EQ(last_number("ann", "c-maths"), 3);
    // Now 2 and 3 remain, so the next number is 4: the highest plus one, not the count (2) plus
    // one.
    db.exec("DELETE FROM attempts WHERE attempt_number = 1");
    record("ann", "c-maths");
    EXPECT_EQ(last_number("ann", "c-maths"), 4);

    db.exec("DELETE FROM attempts WHERE student_id = 'ann'");
    record("ann", "c-maths");
    EXPECT_EQ(last_number("ann", "c-maths"), 1);
}

TEST_F(Attempts, ANonIntegerMaximumCountsAsNoPreviousAttempt) {
    // In SQLite a text value sorts above every integer, so 'many' becomes the maximum. The insert
    // treats that as no earlier attempt and writes 1.
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct, attempt_number) "
            "VALUES ('ann', 'c-maths', 1, 'many')");
    record("ann", "c-maths");
    EXPECT_EQ(last_number("ann", "c-maths"), 1);
}

TEST_F(Attempts, StoresTheFixedAnswerTheResultAndLocalTime) {
    std::string before = clock::local_timestamp_now();
    record("ann", "c-maths", true);
    record("ann", "c-art", false);
    std::string after = clock::local_timestamp_now();

    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts WHERE submitted_answer = 'Not tracked yet'"), 2);
    EXPECT_EQ(db.integer("SELECT is_correct FROM attempts WHERE card_id = 'c-maths'"), 1);
    EXPECT_EQ(db.integer("SELECT is_correct FROM attempts WHERE card_id = 'c-art'"), 0);
    EXPECT_EQ(db.text("SELECT typeof(attempted_at) FROM attempts WHERE card_id = 'c-art'"), "text");
    auto stamp = db.text("SELECT attempted_at FROM attempts WHERE card_id = 'c-art'").value_or("");
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << stamp;
    // The stamps use fixed-width, zero-padded fields, so comparing them as strings follows time
    // order. The stored stamp must fall between the two taken around the inserts.
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST_F(Attempts, UnknownStudentOrCardStoresNothing) {
    for (auto [student, card] : {std::pair{"ann", "no-card"}, std::pair{"nobody", "c-maths"}}) {
        auto done = insert_attempt(db.connection(), student, card, true);
        ASSERT_FALSE(done);
        // 787 is SQLite's extended result code for a failed foreign key constraint.
        EXPECT_EQ(done.error().code, 787);
        EXPECT_EQ(done.error().message, "FOREIGN KEY constraint failed");
    }
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts"), 0);
}

TEST_F(Attempts, ReportFiltersBySubjectAndStudent) {
    record("ann", "c-maths");
    record("ann", "c-art");
    record("ann", "c-none");
    record("bob", "c-maths");

    EXPECT_EQ(report_cards(std::nullopt), (std::vector<std::string>{"c-art", "c-maths", "c-none"}));
    EXPECT_EQ(report_cards("maths"), std::vector<std::string>{"c-maths"});
    EXPECT_EQ(report_cards("art"), std::vector<std::string>{"c-art"});
    EXPECT_EQ(report_cards("no-such-subject"), std::vector<std::string>{});
    // A value that would change the query if it were pasted into the text is just a value.
    EXPECT_EQ(report_cards("x' OR '1'='1"), std::vector<std::string>{});
    // An unknown student gives an empty result, not an error.
    EXPECT_EQ(load_dashboard_attempts(db.connection(), "nobody", std::nullopt)->records().size(), 0u);
}

TEST_F(Attempts, ReportRowsComeNewestFirstWithTheirFields) {
    record("ann", "c-maths", true);
    record("ann", "c-art", false);
    record("ann", "c-none", true);
    db.exec("UPDATE attempts SET attempted_at = '2024-03-05 14:07:09' WHERE card_id = 'c-maths'");
    db.exec("UPDATE attempts SET attempted_at = '2024-03-05 14:07:10' WHERE card_id = 'c-art'");
    // is_correct = 2 is expected back as true, so any nonzero value counts as correct.
    db.exec("UPDATE attempts SET attempted_at = '2023-12-31 23:59:59', is_correct = 2 "
            "WHERE card_id = 'c-none'");

    auto rows = load_dashboard_attempts(db.connection(), "ann", std::nullopt);
    ASSERT_TRUE(rows) << rows.error().message;
    // Rows come newest attempted_at first: c-art at 14:07:10, then c-maths one second earlier,
    // then the 2023 row. Each row holds its id, card, result, answer, time and question.
    const std::vector<DashboardAttemptRow> expected = {
        {2, "c-art", false, "Not tracked yet", "2024-03-05 14:07:10", "Colour?"},
        {1, "c-maths", true, "Not tracked yet", "2024-03-05 14:07:09", "2+2?"},
        {3, "c-none", true, "Not tracked yet", "2023-12-31 23:59:59", "Free?"},
    };
    EXPECT_EQ(rows->records(), expected);
}

TEST_F(Attempts, ReportGivesNoQuestionForAGoneCard) {
    record("ann", "c-none");
    // Foreign keys are turned off only so the card can be deleted while its attempt remains.
    db.exec("PRAGMA foreign_keys = OFF");
    db.exec("DELETE FROM cards WHERE id = 'c-none'");
    auto rows = load_dashboard_attempts(db.connection(), "ann", std::nullopt);
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->records().size(), 1u);
    // The orphaned attempt is still listed, with no question, while a subject filter leaves it
    // out.
    EXPECT_EQ(rows->records()[0].question, std::nullopt);
    EXPECT_EQ(report_cards("maths"), std::vector<std::string>{});
}

TEST_F(Attempts, ReportFailsWholeOnANullAnswer) {
    record("ann", "c-maths");
    record("ann", "c-art");
    db.exec("UPDATE attempts SET submitted_answer = NULL WHERE card_id = 'c-art'");
    auto rows = load_dashboard_attempts(db.connection(), "ann", std::nullopt);
    ASSERT_FALSE(rows);
    // The error has code 0 and names column 3. A single NULL answer fails the whole load rather
    // than dropping only that row.
    EXPECT_EQ(rows.error().code, 0);
    EXPECT_EQ(rows.error().message, "Invalid column type Null at index: 3, name: submitted_answer");
}

}  // namespace
}  // namespace lq::db
