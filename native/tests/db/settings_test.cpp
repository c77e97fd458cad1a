/*
 * Tests the parent-lock queries on the single settings row. store_pin_and_questions writes the pin
 * and both answers as argon2id hashes, lower-casing the answers first, with the questions kept as
 * plain text. store_pin and store_security_questions update part of an existing row. check_pin and
 * check_security_answer verify candidates; with no row nothing matches, and a plain-text value
 * found in the row matches directly and is then replaced by its hash. The fixture shares a
 * migrated database and helpers that read a raw column and verify a stored hash with libsodium.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "db/queries/settings.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

class ParentLock : public ::testing::Test {
protected:
    // The answers "Rex" and "BLUE sky" are deliberately mixed-case so later tests can show case is
    // ignored.
    void store_default_lock() {
        auto stored = store_pin_and_questions(db.connection(), "1234", "First pet?", "Rex",
                                              "Favourite colour?", "BLUE sky");
        ASSERT_TRUE(stored) << stored.error().message;
    }
    // The column name is pasted into the SQL because identifiers cannot be bound as parameters.
    std::optional<std::string> column(const char* name) {
        return db.text(std::string("SELECT ") + name + " FROM settings WHERE id = 1");
    }
    // crypto_pwhash_str_verify returns 0 when the text matches the encoded string, which carries
    // its own salt and parameters. An absent value never matches.
    static bool hash_matches(const std::optional<std::string>& stored, const std::string& text) {
        return stored && crypto_pwhash_str_verify(stored->c_str(), text.data(), text.size()) == 0;
    }

    lq::testing::MigratedDatabase db;
};

TEST_F(ParentLock, WithoutTheRowNothingIsSetAndNothingMatches) {
    // With no row the summary equals a default-built SettingsSummary, and every candidate,
    // including the empty one, is refused.
    EXPECT_EQ(load_settings_summary(db.connection()).value(), SettingsSummary{});
    for (const char* candidate : {"", "1234", "0000"}) {
        EXPECT_FALSE(check_pin(db.connection(), candidate).value()) << candidate;
    }
    for (int question : {1, 2}) {
        EXPECT_FALSE(check_security_answer(db.connection(), question, "").value());
        EXPECT_FALSE(check_security_answer(db.connection(), question, "rex").value());
    }
    // The partial updates leave a database without the row unchanged.
    ASSERT_TRUE(store_pin(db.connection(), "1234"));
    ASSERT_TRUE(store_security_questions(db.connection(), "Q1", "a", "Q2", "b"));
    // Both partial updates succeeded yet no row appeared.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM settings"), 0);
    EXPECT_FALSE(load_settings_summary(db.connection())->is_pin_set);
}

TEST_F(ParentLock, SetupStoresTheQuestionsAndAHashedPin) {
    store_default_lock();
    EXPECT_EQ(load_settings_summary(db.connection()).value(),
              (SettingsSummary{true, "First pet?", "Favourite colour?"}));

    // The pin is compared byte for byte, with no trimming and no prefix match.
    const struct {
        const char* candidate;
        bool matches;
    } pins[] = {{"1234", true}, {" 1234", false}, {"1234 ", false}, {"123", false},
                {"12345", false}, {"", false}};
    for (const auto& pin : pins) {
        EXPECT_EQ(check_pin(db.connection(), pin.candidate).value(), pin.matches) << pin.candidate;
    }
}

TEST_F(ParentLock, PinComparisonKeepsCase) {
    ASSERT_TRUE(store_pin_and_questions(db.connection(), "abCD", "Q1", "a", "Q2", "b"));
    EXPECT_TRUE(check_pin(db.connection(), "abCD").value());
    EXPECT_FALSE(check_pin(db.connection(), "abcd").value());
    EXPECT_FALSE(check_pin(db.connection(), "ABCD").value());
}

// The empty pin is stored and hashed like any other, so it counts as set and only "" matches it.
TEST_F(ParentLock, AnEmptyPinCountsAsSet) {
    ASSERT_TRUE(store_pin_and_questions(db.connection(), "", "Q1", "a", "Q2", "b"));
    EXPECT_TRUE(load_settings_summary(db.connection())->is_pin_set);
    EXPECT_TRUE(check_pin(db.connection(), "").value());
    EXPECT_FALSE(check_pin(db.connection(), " ").value());
}

// Question 1 checks answer 1 and every other number checks answer 2. For example 0, -1 and 7 all
// match "blue sky", and 0 refuses "rex". Case is ignored, but a space is not.
TEST_F(ParentLock, AnswersIgnoreCaseButNotBlanks) {
    store_default_lock();
    const struct {
        std::int32_t question;
        const char* candidate;
        bool matches;
    } answers[] = {
        {1, "Rex", true},       {1, "rex", true},       {1, "REX", true},
        {1, " rex", false},     {1, "rex ", false},     {1, "blue sky", false},
        {2, "blue sky", true},  {2, "Blue Sky", true},  {2, "bluesky", false},
        {0, "blue sky", true},  {-1, "BLUE SKY", true}, {7, "blue sky", true},
        {0, "rex", false},      {2, "", false},
    };
    for (const auto& answer : answers) {
        EXPECT_EQ(check_security_answer(db.connection(), answer.question, answer.candidate).value(),
                  answer.matches)
            << answer.question << " " << answer.candidate;
    }
}

// This is full Unicode lower-casing, not case folding. İ lowers to i with a combining dot, so a
// plain "istanbul" fails. A final Σ lowers to ς. ß stays ß, so "strasse" does not match "Straße".
TEST_F(ParentLock, AnswersUseTheFullUnicodeLowerCaseMapping) {
    ASSERT_TRUE(store_pin_and_questions(db.connection(), "1", "Q1", "İSTANBUL ΣΑΣ", "Q2", "Straße"));
    EXPECT_TRUE(check_security_answer(db.connection(), 1, "i̇stanbul σας").value());
    EXPECT_TRUE(check_security_answer(db.connection(), 1, "İstanbul ΣΑΣ").value());
    EXPECT_FALSE(check_security_answer(db.connection(), 1, "istanbul σας").value());
    EXPECT_TRUE(check_security_answer(db.connection(), 2, "STRAßE").value());
    EXPECT_FALSE(check_security_answer(db.connection(), 2, "strasse").value());
}

// The $argon2id$ prefix is the encoded form that crypto_pwhash_str produces.
TEST_F(ParentLock, StoredValuesAreSaltedHashesNeverThePlainText) {
    store_default_lock();
    auto pin = column("pin");
    auto answer_1 = column("security_answer_1");
    auto answer_2 = column("security_answer_2");
    for (const auto* stored : {&pin, &answer_1, &answer_2}) {
        ASSERT_TRUE(stored->has_value());
        EXPECT_TRUE((*stored)->starts_with("$argon2id$"));
    }
    EXPECT_NE(*pin, "1234");
    EXPECT_TRUE(hash_matches(pin, "1234"));
    // Answers are hashed in their lower-cased form.
    EXPECT_TRUE(hash_matches(answer_1, "rex"));
    EXPECT_FALSE(hash_matches(answer_1, "Rex"));
    EXPECT_TRUE(hash_matches(answer_2, "blue sky"));

    // The same secret stored again gets a fresh salt, and so does the same answer twice.
    ASSERT_TRUE(store_pin(db.connection(), "1234"));
    EXPECT_NE(column("pin"), pin);
    EXPECT_TRUE(check_pin(db.connection(), "1234").value());
    ASSERT_TRUE(store_security_questions(db.connection(), "Q1", "same", "Q2", "same"));
    // Two equal answers still get different stored strings because each hash has its own salt.
    EXPECT_NE(column("security_answer_1"), column("security_answer_2"));
    // Questions are kept as plain text.
    EXPECT_EQ(column("security_question_1"), "Q1");
    EXPECT_TRUE(check_security_answer(db.connection(), 1, "SAME").value());
    EXPECT_TRUE(check_security_answer(db.connection(), 2, "Same").value());
    EXPECT_FALSE(check_security_answer(db.connection(), 1, "rex").value());
}

// A second full setup overwrites every column of the one row, so the old pin and answers stop
// matching.
TEST_F(ParentLock, SetupReplacesEveryColumnOfTheRow) {
    store_default_lock();
    ASSERT_TRUE(store_pin_and_questions(db.connection(), "999999", "New 1", "one", "New 2", "two"));
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM settings"), 1);
    EXPECT_EQ(load_settings_summary(db.connection()).value(),
              (SettingsSummary{true, "New 1", "New 2"}));
    EXPECT_FALSE(check_pin(db.connection(), "1234").value());
    EXPECT_TRUE(check_pin(db.connection(), "999999").value());
    EXPECT_FALSE(check_security_answer(db.connection(), 1, "rex").value());
    EXPECT_TRUE(check_security_answer(db.connection(), 2, "TWO").value());
}

// A row whose secrets are NULL makes the checks fail, rather than return false, with the row
// reader's column-type error and code 0.
TEST_F(ParentLock, NullSecretsAreColumnTypeErrors) {
    db.exec("INSERT INTO settings (id, security_question_1) VALUES (1, 'Q1')");
    EXPECT_EQ(load_settings_summary(db.connection()).value(),
              (SettingsSummary{false, "Q1", std::nullopt}));
    const struct {
        const char* what;
        // Each result is computed as the array is initialized, in order, before any expectation
        // runs.
        Result<bool> result;
        const char* message;
    } cases[] = {
        {"pin", check_pin(db.connection(), "1234"),
         "Invalid column type Null at index: 0, name: pin"},
        {"answer 1", check_security_answer(db.connection(), 1, "x"),
         "Invalid column type Null at index: 0, name: security_answer_1"},
        {"answer 2", check_security_answer(db.connection(), 2, "x"),
         "Invalid column type Null at index: 0, name: security_answer_2"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result) << c.what;
        EXPECT_EQ(c.result.error().code, 0) << c.what;
        EXPECT_EQ(c.result.error().message, c.message) << c.what;
    }
}

// A plain-text value matches its candidate directly; after a successful match the check stores a
// hash, and later checks verify against that hash.
TEST_F(ParentLock, PlainLegacyValuesMatchAndAreUpgradedToHashes) {
    db.exec("INSERT INTO settings VALUES (1, '1234', 'Q1', 'Rex', 'Q2', 'ΣΑΣ')");

    // A wrong candidate leaves the plain value as it was.
    EXPECT_FALSE(check_pin(db.connection(), "1234 ").value());
    EXPECT_FALSE(check_pin(db.connection(), "4321").value());
    EXPECT_EQ(column("pin"), "1234");
    EXPECT_FALSE(check_security_answer(db.connection(), 1, "rex ").value());
    EXPECT_EQ(column("security_answer_1"), "Rex");

    EXPECT_TRUE(check_pin(db.connection(), "1234").value());
    EXPECT_TRUE(hash_matches(column("pin"), "1234"));
    EXPECT_TRUE(check_pin(db.connection(), "1234").value());
    EXPECT_FALSE(check_pin(db.connection(), "4321").value());

    // Plain answers compare lower-cased on both sides.
    EXPECT_TRUE(check_security_answer(db.connection(), 1, "rEX").value());
    EXPECT_TRUE(hash_matches(column("security_answer_1"), "rex"));
    EXPECT_TRUE(check_security_answer(db.connection(), 1, "REX").value());
    EXPECT_TRUE(check_security_answer(db.connection(), 2, "σας").value());
    EXPECT_TRUE(hash_matches(column("security_answer_2"), "σας"));
    EXPECT_TRUE(check_security_answer(db.connection(), 2, "ΣΑΣ").value());
}

TEST_F(ParentLock, AFailedUpgradeStillReportsTheMatch) {
    db.exec("INSERT INTO settings VALUES (1, '1234', 'Q1', 'Rex', 'Q2', 'b')");
    // The trigger aborts every UPDATE on settings, so the upgrade to a hash cannot be written.
    db.exec("CREATE TRIGGER frozen BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'frozen'); END");
    auto pin = check_pin(db.connection(), "1234");
    ASSERT_TRUE(pin) << pin.error().message;
    // The match is still reported true and the plain value stays as it was.
    EXPECT_TRUE(*pin);
    EXPECT_EQ(column("pin"), "1234");
    auto answer = check_security_answer(db.connection(), 1, "rex");
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(*answer);
    EXPECT_EQ(column("security_answer_1"), "Rex");
}

}  // namespace
}  // namespace lq::db
