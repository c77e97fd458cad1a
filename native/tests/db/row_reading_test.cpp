// Reading rows: each variable's type picks its column's conversion, the first column that does
// not convert is the answer (later ones stay unread), and stepping ends at the last row or at
// the first failure of the caller's row handler.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "db/execute.h"
#include "db/row_reading.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

TEST(RowReading, EachVariableTypePicksItsConversion) {
    lq::testing::MigratedDatabase db;
    auto statement = db.connection().prepare("SELECT 'text', NULL, 'also', 42, NULL, 7, 0");
    ASSERT_TRUE(statement);
    std::string text;
    std::optional<std::string> absent_text = "stale";
    std::optional<std::string> present_text;
    std::int64_t integer = 0;
    std::optional<std::int64_t> absent_integer = 1;
    bool seven = false;
    bool zero = true;
    auto row = read_next_row(*statement, text, absent_text, present_text, integer, absent_integer,
                             seven, zero);
    ASSERT_TRUE(row) << row.error().message;
    EXPECT_TRUE(*row);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(absent_text, std::nullopt);
    EXPECT_EQ(present_text, "also");
    EXPECT_EQ(integer, 42);
    EXPECT_EQ(absent_integer, std::nullopt);
    EXPECT_TRUE(seven);
    EXPECT_FALSE(zero);

    auto after_last = read_next_row(*statement, text);
    ASSERT_TRUE(after_last);
    EXPECT_FALSE(*after_last);
    EXPECT_EQ(text, "text");
}

// Variables read again for the next row hold that row's texts whole: a shorter text leaves
// nothing of the longer one before it, a NUL inside a text is kept, and an optional text that
// held a value takes the next one or becomes absent.
TEST(RowReading, VariablesReadAgainHoldEachRowsOwnTexts) {
    lq::testing::MigratedDatabase db;
    auto statement = db.connection().prepare(
        "SELECT 'a much longer first text', 'first' UNION ALL SELECT 'b' || char(0) || 'c', NULL "
        "UNION ALL SELECT '', 'third'");
    ASSERT_TRUE(statement);
    struct Expected {
        std::string text;
        std::optional<std::string> optional_text;
    };
    const Expected rows[] = {
        {"a much longer first text", "first"},
        {std::string("b\0c", 3), std::nullopt},
        {"", "third"},
    };
    std::string text;
    std::optional<std::string> optional_text;
    for (const Expected& expected : rows) {
        SCOPED_TRACE(expected.text);
        auto row = read_next_row(*statement, text, optional_text);
        ASSERT_TRUE(row) << row.error().message;
        ASSERT_TRUE(*row);
        EXPECT_EQ(text, expected.text);
        EXPECT_EQ(optional_text, expected.optional_text);
    }
}

// Texts read into pmr strings keep the strings' allocator: a report's texts stay in its arena.
TEST(RowReading, TextsKeepTheirVariablesAllocator) {
    lq::testing::MigratedDatabase db;
    auto statement = db.connection().prepare(
        "SELECT 'a text too long to sit inside the string', 'another text that is too long', NULL");
    ASSERT_TRUE(statement);
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::string text(&arena);
    std::optional<std::pmr::string> present(std::in_place, &arena);
    std::optional<std::pmr::string> absent(std::in_place, &arena);
    auto row = read_next_row(*statement, text, present, absent);
    ASSERT_TRUE(row) << row.error().message;
    ASSERT_TRUE(*row);
    EXPECT_EQ(text, "a text too long to sit inside the string");
    EXPECT_EQ(text.get_allocator().resource(), &arena);
    ASSERT_TRUE(present.has_value());
    EXPECT_EQ(*present, "another text that is too long");
    EXPECT_EQ(present->get_allocator().resource(), &arena);
    EXPECT_EQ(absent, std::nullopt);
}

TEST(RowReading, FirstColumnThatDoesNotConvertIsTheAnswer) {
    lq::testing::MigratedDatabase db;
    struct Case {
        const char* sql;
        std::string error;
        std::int64_t b_after;  // -1: not read
    };
    const Case cases[] = {
        {"SELECT 1 AS a, 2 AS b, 'late' AS c",
         "Invalid column type Integer at index: 0, name: a", -1},
        {"SELECT 'x' AS a, 2.5 AS b, 'late' AS c",
         "Invalid column type Real at index: 1, name: b", -1},
        {"SELECT 'x' AS a, 2 AS b, NULL AS c", "Invalid column type Null at index: 2, name: c", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto statement = db.connection().prepare(c.sql);
        ASSERT_TRUE(statement);
        ASSERT_TRUE(statement->step().value());
        std::string a = "unread";
        std::int64_t b = -1;
        std::string c_value = "unread";
        auto read = read_columns(*statement, a, b, c_value);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, c.error);
        EXPECT_EQ(b, c.b_after);
        EXPECT_EQ(c_value, "unread");  // neither the failing column nor any later one is stored
    }
}

TEST(RowReading, EveryRowInTurnUntilTheHandlerFails) {
    lq::testing::MigratedDatabase db;
    for (const char* id : {"a", "b", "c"}) db.add_student(id);
    auto statement = db.connection().prepare("SELECT id FROM students ORDER BY id");
    ASSERT_TRUE(statement);
    std::vector<std::string> seen;
    auto all = for_each_row(*statement, [&](const Statement& row) -> Result<void> {
        std::string id;
        auto read = read_columns(row, id);
        if (read) seen.push_back(id);
        return read;
    });
    ASSERT_TRUE(all);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));

    auto again = db.connection().prepare("SELECT id FROM students ORDER BY id");
    ASSERT_TRUE(again);
    int calls = 0;
    auto stopped = for_each_row(*again, [&](const Statement&) -> Result<void> {
        if (++calls == 2) return unexpected(Error{0, "stop here"});
        return {};
    });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message, "stop here");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace lq::db
