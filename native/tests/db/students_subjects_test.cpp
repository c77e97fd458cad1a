/*
 * Checks the student and subject queries against a freshly migrated database for each test. It
 * covers inserts that return version 4 ids, lists ordered by raw bytes, and renames and removals
 * that accept unknown ids. It also covers what a removal takes with it and how a failing statement
 * or a malformed row comes back as an error. The fixture helpers go through the queries under test
 * and record non-fatal failures, so later checks still run.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "db/queries/students.h"
#include "db/queries/subjects.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

// Lowercase only, and regex_match needs the whole id to match: the third group must start with
// version digit 4 and the fourth with variant digit 8, 9, a or b.
const std::regex kUuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

class StudentsAndSubjects : public ::testing::Test {
protected:
    // On a failed insert the test is marked failed but goes on with an empty id, which later
    // checks then compare against.
    std::string student(const std::string& name) {
        auto id = insert_student(db.connection(), name, "Unassigned");
        EXPECT_TRUE(id) << id.error().message;
        return id ? *id : std::string();
    }
    std::string subject(const std::string& name) {
        auto id = insert_subject(db.connection(), name);
        EXPECT_TRUE(id) << id.error().message;
        return id ? *id : std::string();
    }
    // Keeps the list query's own order; a failed load records the failure and yields an empty
    // list.
    std::vector<std::string> student_names() {
        std::vector<std::string> names;
        auto rows = load_students(db.connection());
        EXPECT_TRUE(rows) << rows.error().message;
        if (rows) {
            for (const auto& row : *rows) names.push_back(row.display_name);
        }
        return names;
    }
    std::vector<std::string> subject_names() {
        std::vector<std::string> names;
        auto rows = load_subjects(db.connection());
        EXPECT_TRUE(rows) << rows.error().message;
        if (rows) {
            for (const auto& row : *rows) names.push_back(row.name);
        }
        return names;
    }

    lq::testing::MigratedDatabase db;
};

TEST_F(StudentsAndSubjects, InsertsReturnFreshVersion4Ids) {
    std::string ann = student("Ann");
    // Inserted directly to give this student a grade other than the helper's fixed Unassigned.
    auto kid = insert_student(db.connection(), "Kid", "Grade 2");
    ASSERT_TRUE(kid);
    std::string maths = subject("Maths");
    for (const auto& id : {ann, *kid, maths}) {
        EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    }
    EXPECT_NE(ann, *kid);
    auto students = load_students(db.connection()).value();
    ASSERT_EQ(students.size(), 2u);
    // Rows come back in name order, which here is also insertion order: Ann before Kid.
    EXPECT_EQ(students[0], (StudentRow{ann, "Ann", "Unassigned"}));
    EXPECT_EQ(students[1], (StudentRow{*kid, "Kid", "Grade 2"}));
    EXPECT_EQ(load_subjects(db.connection()).value(),
              (std::vector<Subject>{{maths, "Maths", false}}));
}

TEST_F(StudentsAndSubjects, ListsSortByBytes) {
    for (const char* name : {"alice", "Émile", "Zed", "bob", "Alice"}) {
        student(name);
        subject(name);
    }
    // Plain byte order: A (0x41) and Z sort before lowercase a, and É, whose UTF-8 form starts
    // with byte 0xC3, comes after every ASCII letter, so a case-insensitive or locale order would
    // fail.
    const std::vector<std::string> expected = {"Alice", "Zed", "alice", "bob", "Émile"};
    EXPECT_EQ(student_names(), expected);
    EXPECT_EQ(subject_names(), expected);
}

TEST_F(StudentsAndSubjects, RenamesAndRemovalsOfUnknownIdsSucceed) {
    std::string ann = student("Ann");
    std::string maths = subject("Maths");
    // Each call on an id that matches no row still reports success, and the listings below show
    // the existing rows untouched.
    EXPECT_TRUE(rename_student(db.connection(), "missing", "X"));
    EXPECT_TRUE(remove_student(db.connection(), "missing"));
    EXPECT_TRUE(remove_all_cards(db.connection(), "missing"));
    EXPECT_TRUE(rename_subject(db.connection(), "missing", "X"));
    EXPECT_TRUE(remove_subject(db.connection(), "missing"));
    EXPECT_EQ(student_names(), std::vector<std::string>{"Ann"});
    EXPECT_EQ(subject_names(), std::vector<std::string>{"Maths"});

    ASSERT_TRUE(rename_student(db.connection(), ann, "Anna"));
    ASSERT_TRUE(rename_subject(db.connection(), maths, "Science"));
    EXPECT_EQ(load_students(db.connection()).value(),
              (std::vector<StudentRow>{{ann, "Anna", "Unassigned"}}));
    EXPECT_EQ(subject_names(), std::vector<std::string>{"Science"});
}

TEST_F(StudentsAndSubjects, RemovingAStudentTakesOnlyTheirCardsAndAttempts) {
    std::string ann = student("Ann");
    std::string bob = student("Bob");
    db.add_card("ann-card", ann);
    db.add_card("bob-card", bob);
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES (?1, 'ann-card', 1)", ann);
    // Ann's attempt on Bob's card, which lets the counts below tell whether removal goes by
    // student or by card.
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES (?1, 'bob-card', 1)", ann);
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES (?1, 'bob-card', 0)", bob);

    ASSERT_TRUE(remove_all_cards(db.connection(), ann));
    EXPECT_EQ(student_names(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM cards"), 1);
    // Only Bob's attempt remains, so every attempt recorded by Ann goes, whichever card it was on,
    // while both students stay listed.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts"), 1);

    db.add_card("ann-card-2", ann);
    // Unlike remove_all_cards, this also deletes the student row, along with the card added since.
    ASSERT_TRUE(remove_student(db.connection(), ann));
    EXPECT_EQ(student_names(), std::vector<std::string>{"Bob"});
    EXPECT_EQ(db.text("SELECT id FROM cards"), "bob-card");
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM attempts WHERE student_id = ?1", ann), 0);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM attempts WHERE student_id = ?1", bob), 1);
}

TEST_F(StudentsAndSubjects, RemovingASubjectKeepsItsCardsWithoutSubject) {
    std::string ann = student("Ann");
    std::string maths = subject("Maths");
    std::string art = subject("Art");
    db.add_card("c1", ann, maths);
    db.add_card("c2", ann, art);
    ASSERT_TRUE(remove_subject(db.connection(), maths));
    EXPECT_EQ(subject_names(), std::vector<std::string>{"Art"});
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM cards"), 2);
    // The card outlives its subject with a NULL subject_id, which text reports as no value.
    EXPECT_EQ(db.text("SELECT subject_id FROM cards WHERE id = 'c1'"), std::nullopt);
    EXPECT_EQ(db.text("SELECT subject_id FROM cards WHERE id = 'c2'"), art);
}

TEST_F(StudentsAndSubjects, RemovalsStopAtTheFirstFailingStatement) {
    std::string ann = student("Ann");
    std::string maths = subject("Maths");
    db.add_card("c1", ann, maths);
    db.exec("INSERT INTO attempts (student_id, card_id, is_correct) VALUES (?1, 'c1', 1)", ann);
    // Each trigger aborts its statement, so a removal fails at the step that deletes or updates
    // cards and answers with the trigger's message.
    db.exec("CREATE TRIGGER keep_cards BEFORE DELETE ON cards "
            "BEGIN SELECT RAISE(ABORT, 'cards are kept'); END");
    db.exec("CREATE TRIGGER keep_subjects BEFORE UPDATE ON cards "
            "BEGIN SELECT RAISE(ABORT, 'subjects are kept'); END");

    auto removed = remove_student(db.connection(), ann);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message, "cards are kept");
    // The removal runs in order: attempts, then cards, then the student row; nothing earlier is
    // rolled back.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM attempts"), 0);  // the first statement stays done
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM cards"), 1);
    EXPECT_EQ(student_names(), std::vector<std::string>{"Ann"});

    // The cards are detached before the subject row is deleted, so the refused update leaves the
    // subject listed.
    auto detached = remove_subject(db.connection(), maths);
    ASSERT_FALSE(detached);
    EXPECT_EQ(detached.error().message, "subjects are kept");
    EXPECT_EQ(subject_names(), std::vector<std::string>{"Maths"});
}

TEST_F(StudentsAndSubjects, PublishedIsAnyValueOtherThanZero) {
    // Raw SQL stores values beyond 0 and 1; load_subjects reads only 0 as unpublished.
    db.exec("INSERT INTO subjects (id, name, is_published) VALUES ('a', 'A', 0), ('b', 'B', 1), "
            "('c', 'C', 2), ('d', 'D', -1)");
    EXPECT_EQ(load_subjects(db.connection()).value(),
              (std::vector<Subject>{{"a", "A", false}, {"b", "B", true}, {"c", "C", true},
                                    {"d", "D", true}}));
}

TEST_F(StudentsAndSubjects, ABadRowFailsTheWholeList) {
    // One NULL fails the whole load even though row a is valid; the message gives the 0-based
    // column index.
    db.exec("INSERT INTO subjects (id, name, is_published) VALUES ('a', 'A', 1), ('b', 'B', NULL)");
    auto subjects = load_subjects(db.connection());
    ASSERT_FALSE(subjects);
    EXPECT_EQ(subjects.error().message, "Invalid column type Null at index: 2, name: is_published");

    // Positional values fill id, display_name and grade_range; a blob instead of text in
    // grade_range fails the student list the same way.
    db.exec("INSERT INTO students VALUES ('s1', 'Ann', 'Unassigned'), ('s2', 'Bob', x'01')");
    auto students = load_students(db.connection());
    ASSERT_FALSE(students);
    EXPECT_EQ(students.error().message, "Invalid column type Blob at index: 2, name: grade_range");
}

}  // namespace
}  // namespace lq::db
