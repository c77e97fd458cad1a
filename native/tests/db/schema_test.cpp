// What the schema itself enforces once migrated: foreign keys and their ON DELETE actions, the
// single settings row and attempt ids that are never handed out twice.
#include <gtest/gtest.h>

#include "db/test_database.h"

namespace lq::db {
namespace {

// Each test gets a freshly migrated database through this fixture member.
class Schema : public ::testing::Test {
protected:
    lq::testing::MigratedDatabase db;
};

TEST_F(Schema, RefusesRowsNamingMissingParents) {
    db.add_student("s1");
    db.add_subject("sub1");
    const struct {
        const char* what;
        const char* sql;
    } orphans[] = {
        {"card with a missing subject",
         "INSERT INTO cards (id, type, question, subject_id, student_id) "
         "VALUES ('c1', 'text', 'Q', 'nope', 's1')"},
        {"card with a missing student",
         "INSERT INTO cards (id, type, question, subject_id, student_id) "
         "VALUES ('c1', 'text', 'Q', 'sub1', 'nope')"},
        {"attempt with a missing card",
         "INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'nope', 1)"},
        {"attempt with a missing student",
         "INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('nope', 'c0', 1)"},
    };
    // Card c0 is added after the list is built but before the loop, so the missing-student attempt
    // fails only on its student. The two card inserts fail, which leaves c0 as the single card.
    db.add_card("c0", "s1", "sub1");
    for (const auto& orphan : orphans) {
        auto inserted = execute(db.connection(), orphan.sql);
        ASSERT_FALSE(inserted) << orphan.what;
        // 787 is SQLite's extended code SQLITE_CONSTRAINT_FOREIGNKEY, and foreign key errors arise
        // only when enforcement is on for the connection.
        EXPECT_EQ(inserted.error().code, 787) << orphan.what;
        EXPECT_EQ(inserted.error().message, "FOREIGN KEY constraint failed") << orphan.what;
    }
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM cards"), 1);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts"), 0);

    // A card without student and subject is allowed.
    db.add_card("c-free", std::nullopt);
}

TEST_F(Schema, DeletesCascadeAndSubjectsDetach) {
    db.add_student("s1");
    db.add_student("s2");
    db.add_subject("sub1");
    db.add_card("c1", "s1", "sub1");
    db.add_card("c2", "s2", "sub1");
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c1', 1)");
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c2', 0)");
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s2', 'c2', 1)");

    // ON DELETE SET NULL keeps both cards and clears their subject.
    db.exec("DELETE FROM subjects WHERE id = 'sub1'");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM cards WHERE subject_id IS NULL"), 2);

    // Cascading removes s1's card c1 and both of s1's attempts. That leaves only s2's attempt on
    // c2, hence the count of 1.
    db.exec("DELETE FROM students WHERE id = 's1'");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM cards WHERE student_id = 's1'"), 0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts WHERE student_id = 's1'"), 0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts"), 1);

    // Deleting c2 cascades to that last attempt, while students stay untouched with s2 alone.
    db.exec("DELETE FROM cards WHERE id = 'c2'");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts"), 0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM students"), 1);
}

TEST_F(Schema, SettingsHoldsOnlyTheRowWithIdOne) {
    // The CHECK (id = 1) constraint turns away any other id.
    auto second = execute(db.connection(), "INSERT INTO settings (id, pin) VALUES (2, 'x')");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "CHECK constraint failed: id = 1");
    // With id omitted, its DEFAULT 1 applies, so the only allowed row is still created.
    db.exec("INSERT INTO settings (pin) VALUES ('x')");
    EXPECT_EQ(db.integer("SELECT id FROM settings"), 1);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM settings"), 1);
}

// AUTOINCREMENT makes ids strictly increase past every id ever handed out.
TEST_F(Schema, AttemptIdsAreNeverReused) {
    db.add_student("s1");
    db.add_card("c1", "s1");
    for (int i = 0; i < 3; ++i) {
        db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c1', 1)");
    }
    EXPECT_EQ(db.integer("SELECT MAX(id) FROM attempts"), 3);
    db.exec("DELETE FROM attempts WHERE id = 3");
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c1', 1)");
    // After ids 1 to 3 and deleting 3, the next id is 4 rather than 3.
    EXPECT_EQ(db.integer("SELECT MAX(id) FROM attempts"), 4);
    db.exec("DELETE FROM attempts");
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES ('s1', 'c1', 1)");
    // Even with the table emptied the next id is 5, because sqlite_sequence remembers the highest
    // id used; a plain rowid would restart at 1.
    EXPECT_EQ(db.integer("SELECT id FROM attempts"), 5);
}

}  // namespace
}  // namespace lq::db
