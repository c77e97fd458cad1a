// A list of records with their texts in the list's arena: converting it moves the texts without
// copying them, moving it keeps them where they are, and a record copied out of it owns its texts
// and outlives the list (under AddressSanitizer a text left in a freed arena is an error).
#include <gtest/gtest.h>

#include <memory_resource>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/memory/arena_list.h"

namespace lq::memory {
namespace {

struct Row {
    int id = 0;
    std::pmr::string text;
    std::optional<std::pmr::string> note;
};

struct Reply {
    std::pmr::string text;
    std::optional<std::pmr::string> note;
    int id = 0;
};

// Texts long enough never to sit inside the string object itself.
std::pmr::string long_text(int i) {
    return std::pmr::string("text number ") + std::to_string(i).c_str() + " of a list, made too long to sit inline";
}

ArenaList<Row> filled(int rows) {
    ArenaList<Row> list;
    const auto arena = list.texts();
    for (int i = 0; i < rows; ++i) {
        std::optional<std::pmr::string> note;
        if (i % 3 != 0) note.emplace(long_text(-i), arena);
        list.records().push_back({i, std::pmr::string(long_text(i), arena), std::move(note)});
    }
    return list;
}

TEST(ArenaList, TextsComeFromTheListsArena) {
    ArenaList<Row> list = filled(5);
    std::pmr::memory_resource* arena = list.texts().resource();
    ASSERT_NE(arena, std::pmr::get_default_resource());
    for (const Row& row : list.records()) {
        EXPECT_EQ(row.text.get_allocator().resource(), arena);
        if (row.note) {
            EXPECT_EQ(row.note->get_allocator().resource(), arena);
        }
    }
}

TEST(ArenaList, ConvertingMovesTheTextsWithoutCopyingThem) {
    ArenaList<Row> rows = filled(1000);
    std::vector<const char*> where;
    for (const Row& row : rows.records()) where.push_back(row.text.data());

    ArenaList<Reply> replies = std::move(rows).convert<Reply>([](Row row) {
        return Reply{std::move(row.text), std::move(row.note), row.id};
    });
    EXPECT_TRUE(rows.records().empty());
    ASSERT_EQ(replies.records().size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        const Reply& reply = replies.records()[static_cast<std::size_t>(i)];
        EXPECT_EQ(reply.id, i);
        EXPECT_EQ(reply.text, long_text(i));
        EXPECT_EQ(reply.text.data(), where[static_cast<std::size_t>(i)]);
        EXPECT_EQ(reply.note.has_value(), i % 3 != 0);
        if (reply.note) {
            EXPECT_EQ(*reply.note, long_text(-i));
        }
    }
}

TEST(ArenaList, AMovedListKeepsItsTextsAndACopiedRecordOutlivesIt) {
    std::optional<Row> copied;
    {
        ArenaList<Row> list = filled(10);
        const char* first = list.records()[0].text.data();
        ArenaList<Row> moved(std::move(list));
        ASSERT_EQ(moved.records().size(), 10u);
        EXPECT_EQ(moved.records()[0].text.data(), first);
        EXPECT_EQ(moved.records()[4].text, long_text(4));
        copied = moved.records()[4];
        EXPECT_EQ(copied->text.get_allocator().resource(), std::pmr::get_default_resource());
    }
    EXPECT_EQ(copied->text, long_text(4));
    ASSERT_TRUE(copied->note.has_value());
    EXPECT_EQ(*copied->note, long_text(-4));
}

}  // namespace
}  // namespace lq::memory
