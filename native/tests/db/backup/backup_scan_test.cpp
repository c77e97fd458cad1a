// Reading the backup without keeping it must accept and refuse exactly what parse_backup does,
// with the same message and position, and hand on exactly the rows parse_backup returns.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/backup/backup_scan.h"
#include "db/backup/backup_reader.h"

namespace lq::db {
namespace {

const std::string kDocument =
    "{\n"
    "  \"students\": [\n"
    "    {\"id\": \"s1\", \"display_name\": \"A \\\"quoted\\\" \\u00e9 \\ud83d\\ude00\", \"grade_range\": \"x\"},\n"
    "    [\"s2\", \"B\", \"y\"]\n"
    "  ],\n"
    "  \"subjects\": [{\"id\": \"j1\", \"name\": \"N\", \"is_published\": -9223372036854775808, \"extra\": [1, {\"a\": null}]}],\n"
    "  \"cards\": [{\"id\": \"c1\", \"type\": \"text\", \"question\": \"Q\", \"choices\": \"[]\", \"accepted_answers\": \"[]\",\n"
    "             \"source\": \"parent\", \"status\": \"active\", \"grade_range\": \"g\", \"difficulty\": 9223372036854775807,\n"
    "             \"subject_id\": \"j1\", \"student_id\": \"s1\"},\n"
    "            {\"id\": \"c2\", \"type\": \"text\", \"question\": \"Q2\", \"choices\": \"[]\", \"accepted_answers\": \"[]\",\n"
    "             \"source\": \"parent\", \"status\": \"active\", \"grade_range\": \"g\", \"difficulty\": 1, \"student_id\": null}],\n"
    "  \"attempts\": [[7, \"s1\", \"c1\", \"yes\", 1, 2, \"2024-05-06 07:08:09\"]]\n"
    "}\n";

// Compares the two readers on one text.
void expect_same_outcome(std::string_view text) {
    // Both readers get the same bytes. The scan's result holds a count per list where parse_backup
    // holds the rows.
    const auto parsed = parse_backup(text);
    const auto scanned = scan_backup(text);
    // A fatal assertion here returns only from this helper, so the loops in the caller go on to
    // the next text.
    ASSERT_EQ(parsed.has_value(), scanned.has_value()) << text;
    if (!parsed) {
        EXPECT_EQ(scanned.error().text(), parsed.error().text()) << text;
        return;
    }
    // Success means the scan counted exactly as many rows per list as parse_backup decoded.
    EXPECT_EQ(scanned->students, parsed->students.size());
    EXPECT_EQ(scanned->subjects, parsed->subjects.size());
    EXPECT_EQ(scanned->cards, parsed->cards.size());
    EXPECT_EQ(scanned->attempts, parsed->attempts.size());
}

// Every prefix from the empty text to the whole document is tried, then every byte is swapped for
// each of the 20 replacement characters.
TEST(BackupScan, EveryCutAndEveryChangedByteEndsAsParseBackupEnds) {
    // The whole document must parse, so each cut and each change tests a departure from a
    // known-good text.
    ASSERT_TRUE(parse_backup(kDocument)) << parse_backup(kDocument).error().text();
    for (std::size_t size = 0; size <= kDocument.size(); ++size) {
        expect_same_outcome(std::string_view(kDocument).substr(0, size));
    }
    // "0-9" here is three literal characters, not a range. The set covers structural characters,
    // digits and number parts, letters of the literals, a space, a control byte and a plain
    // letter: 20 in all.
    const std::string replacements = "\"\\,:[]{}0-9.eEnul \x01x";
    for (std::size_t at = 0; at < kDocument.size(); ++at) {
        for (char c : replacements) {
            std::string changed = kDocument;
            // Writing a byte over itself would leave the document unchanged, so that case is
            // skipped.
            if (changed[at] == c) continue;
            changed[at] = c;
            expect_same_outcome(changed);
        }
    }
}

// The handlers collect every row the scan hands on. Together those rows must equal parse_backup's
// result field for field.
TEST(BackupScan, RowsAreHandedOnAsParseBackupDecodesThem) {
    const auto parsed = parse_backup(kDocument);
    ASSERT_TRUE(parsed);
    db::AppBackup handed;
    BackupRowHandlers handlers;
    handlers.students = [&](const db::ExportStudent& row) { handed.students.push_back(row); return true; };
    handlers.subjects = [&](const db::ExportSubject& row) { handed.subjects.push_back(row); return true; };
    handlers.cards = [&](const db::ExportCard& row) { handed.cards.push_back(row); return true; };
    handlers.attempts = [&](const db::ExportAttempt& row) { handed.attempts.push_back(row); return true; };
    const auto scanned = scan_backup(kDocument, handlers);
    ASSERT_TRUE(scanned) << scanned.error().text();
    EXPECT_EQ(handed, *parsed);  // also: a reused row keeps no value of the row before it
    // kDocument lists students, subjects, cards and attempts in that order, so the scan reports
    // table order.
    EXPECT_TRUE(scanned->lists_in_table_order);
}

TEST(BackupScan, ListOrderIsReported) {
    struct Case {
        std::string_view text;
        bool in_table_order;
    };
    // Unknown members between lists leave the order intact, and the array form counts as table
    // order. Any known list placed ahead of an earlier table's list clears the flag.
    const Case cases[] = {
        {R"({"students": [], "subjects": [], "cards": [], "attempts": []})", true},
        {R"([[], [], [], []])", true},
        {R"({"x": 1, "students": [], "subjects": [], "y": [], "cards": [], "attempts": []})", true},
        {R"({"attempts": [], "students": [], "subjects": [], "cards": []})", false},
        {R"({"students": [], "cards": [], "subjects": [], "attempts": []})", false},
    };
    for (const Case& c : cases) {
        const auto scanned = scan_backup(c.text);
        ASSERT_TRUE(scanned) << c.text << ": " << scanned.error().text();
        EXPECT_EQ(scanned->lists_in_table_order, c.in_table_order) << c.text;
    }
}

// The card handler stops the scan at the first card. The attempts come after the cards in
// kDocument, so their handler must never run.
TEST(BackupScan, AHandlerAnsweringFalseStopsTheReadingAtThatRow) {
    int cards_seen = 0;
    bool attempt_seen = false;
    BackupRowHandlers handlers;
    // The first call raises cards_seen to 1, and 1 < 1 is false, so the scan is told to stop.
    handlers.cards = [&](const db::ExportCard&) { return ++cards_seen < 1; };
    // The assignment yields true, so the handler both records the call and lets the scan go on.
    handlers.attempts = [&](const db::ExportAttempt&) { return attempt_seen = true; };
    const auto scanned = scan_backup(kDocument, handlers);
    ASSERT_FALSE(scanned);
    EXPECT_EQ(scanned.error().message, kScanStopped);
    EXPECT_EQ(cards_seen, 1);
    EXPECT_FALSE(attempt_seen);
}

}  // namespace
}  // namespace lq::db
