// The backup text written straight from the tables must be, byte for byte, what dumping the
// whole document with nlohmann::ordered_json gives, for every kind of text the store can hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/text/text_buffer.h"
#include "db/backup/backup_tables.h"
#include "db/backup/backup_text.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

// A missing id becomes JSON null, as the writer must write it for subject_id and student_id.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// The document as one ordered_json value, dumped at once: the writer's reference form.
std::string oracle_text(const AppBackup& backup) {
    // ordered_json keeps keys in insertion order, so the lists and the fields of each row come out
    // in the order they are assigned here.
    Json document = Json::object();
    document["students"] = Json::array();
    for (const auto& s : backup.students) {
        document["students"].push_back({{"id", s.id}, {"display_name", s.display_name}, {"grade_range", s.grade_range}});
    }
    document["subjects"] = Json::array();
    for (const auto& s : backup.subjects) {
        document["subjects"].push_back({{"id", s.id}, {"name", s.name}, {"is_published", s.is_published}});
    }
    document["cards"] = Json::array();
    for (const auto& c : backup.cards) {
        document["cards"].push_back({{"id", c.id},
                                     {"type", c.type},
                                     {"question", c.question},
                                     {"choices", c.choices},
                                     {"accepted_answers", c.accepted_answers},
                                     {"source", c.source},
                                     {"status", c.status},
                                     {"grade_range", c.grade_range},
                                     {"difficulty", c.difficulty},
                                     {"subject_id", optional_text(c.subject_id)},
                                     {"student_id", optional_text(c.student_id)}});
    }
    document["attempts"] = Json::array();
    for (const auto& a : backup.attempts) {
        document["attempts"].push_back({{"id", a.id},
                                        {"student_id", a.student_id},
                                        {"card_id", a.card_id},
                                        {"submitted_answer", a.submitted_answer},
                                        {"is_correct", a.is_correct},
                                        {"attempt_number", a.attempt_number},
                                        {"attempted_at", a.attempted_at}});
    }
    // Indent is 2, ensure_ascii is false so valid non-ASCII bytes stay raw, and the replace
    // handler turns invalid UTF-8 into U+FFFD instead of throwing.
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Texts of every escape class: each control character, quote, backslash, slash, DEL,
// non-ASCII of two to four bytes, the line and paragraph separators, and bytes that are not
// UTF-8 at all (the store keeps whatever bytes it is given).
std::vector<std::string> varied_texts() {
    std::vector<std::string> texts = {
        "",
        "plain text",
        "\"quoted\" and back\\slash and /slash/",
        "\x7f DEL",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
        "line\xe2\x80\xa8separator\xe2\x80\xa9paragraph",
        "tab\there\nnew line\rreturn\bback\fform",
        "lone continuation \x80 byte",
        "cut at the end \xe2\x82",
        "overlong \xc0\xaf slash",
        "surrogate \xed\xa0\x80 half",
        "mixed a\xff" "b\xc3\xa9" "c\xf4\x90\x80\x80" "d",
        "\xfe\xff",
        "\xc3",
    };
    // All 32 control bytes, 0x00 to 0x1F, go into one text, NUL included.
    std::string controls;
    for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
    texts.push_back(controls);
    // The s suffix keeps the NUL and the bytes after it, 12 bytes in all. A plain literal would
    // stop at the NUL and give only "nul ".
    texts.push_back("nul \0 inside"s);
    return texts;
}

// Each text yields one row in every table. The index prefix keeps ids unique even for empty or
// repeated texts. Columns draw texts at shifted offsets, so each column meets many different
// texts.
TEST(BackupText, MatchesTheWholeDocumentDumpOverVariedRows) {
    testing::MigratedDatabase db;
    const std::vector<std::string> texts = varied_texts();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t numbers[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string student = "student-" + std::to_string(i) + texts[i];
        const std::string subject = "subject-" + std::to_string(i) + texts[i];
        const std::string card = "card-" + std::to_string(i) + texts[i];
        // The seven numbers cycle, so both int64 ends land in subject, card and attempt columns.
        const std::int64_t number = numbers[i % std::size(numbers)];
        db.exec("INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?2, ?3)", student,
                texts[i], texts[(i + 1) % texts.size()]);
        db.exec("INSERT INTO subjects (id, name, is_published) VALUES (?1, ?2, ?3)", subject, texts[i], number);
        // subject_id is null for rows 0, 3, 6, 9, 12 and 15, and student_id is null for rows 1, 5,
        // 9 and 13. Row 9 has neither.
        const std::optional<std::string> subject_id = i % 3 == 0 ? std::nullopt : std::optional(subject);
        const std::optional<std::string> student_id = i % 4 == 1 ? std::nullopt : std::optional(student);
        db.exec("INSERT INTO cards (id, type, question, choices, accepted_answers, source, status, "
                "grade_range, difficulty, subject_id, student_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                "?10, ?11)",
                card, texts[(i + 2) % texts.size()], texts[i], texts[(i + 3) % texts.size()],
                texts[(i + 4) % texts.size()], texts[(i + 5) % texts.size()], texts[(i + 6) % texts.size()],
                texts[(i + 7) % texts.size()], number, subject_id, student_id);
        // Attempt ids are kMax for row 0, kMin for row 1 and i after that, so they stay distinct.
        db.exec("INSERT INTO attempts (id, student_id, card_id, submitted_answer, is_correct, attempt_number, "
                "attempted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                i == 0 ? kMax : (i == 1 ? kMin : static_cast<std::int64_t>(i)), student, card, texts[i],
                numbers[(i + 3) % std::size(numbers)], number, texts[(i + 8) % texts.size()]);
    }

    // The expected text is built from the rows the typed read returns, so the comparison uses what
    // the store gave back rather than what was inserted.
    auto rows = read_backup_tables(db.connection());
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->attempts.size(), texts.size());
    text::TextBuffer out;
    auto written = write_backup_text(db.connection(), out);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(std::string(out.view()), oracle_text(*rows));
    EXPECT_EQ(written->students, texts.size());
    EXPECT_EQ(written->subjects, texts.size());
    EXPECT_EQ(written->cards, texts.size());
    EXPECT_EQ(written->attempts, texts.size());
}

// The three stages are an empty database, one student alone, and then a card as well, so empty
// lists sit beside full ones.
TEST(BackupText, EmptyListsBesideFullOnesAndAnEmptyDatabase) {
    testing::MigratedDatabase db;
    text::TextBuffer out;
    for (int stage = 0; stage < 3; ++stage) {
        if (stage == 1) db.add_student("s1", "Only a student");
        if (stage == 2) db.add_card("c1", "s1");
        auto rows = read_backup_tables(db.connection());
        ASSERT_TRUE(rows) << rows.error().message;
        // Equality would fail if any text from an earlier stage remained in the reused buffer.
        auto written = write_backup_text(db.connection(), out);  // the same buffer, reused
        ASSERT_TRUE(written) << written.error().message;
        EXPECT_EQ(std::string(out.view()), oracle_text(*rows)) << "stage " << stage;
    }
}

// attempted_at is stored as the integer 20240506. Both readers must refuse it with the same
// message, naming column index 6.
TEST(BackupText, AColumnOfTheWrongKindFailsAsTheTypedReadDoes) {
    testing::MigratedDatabase db;
    db.add_student("s1");
    db.add_card("c1", "s1");
    db.exec("INSERT INTO attempts (student_id, card_id, submitted_answer, is_correct, attempted_at) "
            "VALUES ('s1', 'c1', 'x', 1, 20240506)");
    auto rows = read_backup_tables(db.connection());
    ASSERT_FALSE(rows);
    text::TextBuffer out;
    auto written = write_backup_text(db.connection(), out);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, rows.error().message);
    EXPECT_EQ(written.error().message, "Invalid column type Integer at index: 6, name: attempted_at");
}

}  // namespace
}  // namespace lq::db
