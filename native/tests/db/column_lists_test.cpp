// The compile-time check of a statement against the record it reads or writes: it holds for the
// same names in the same order (qualified or not, over lines) and fails for any other list.
// Also a described record bound into an INSERT and read back through a SELECT of its fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/records/fields.h"
#include "db/column_lists.h"
#include "db/execute.h"
#include "db/row_reading.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

struct Probe {
    std::string id;
    std::int64_t count = 0;
    std::optional<std::string> note;
    bool operator==(const Probe&) const = default;
};

}  // namespace
}  // namespace lq::db

template <>
struct lq::records::Described<lq::db::Probe> {
    using R = lq::db::Probe;
    static constexpr std::string_view name = "Probe";
    static constexpr std::tuple fields{field<&R::id>("id"), field<&R::count>("count"), field<&R::note>("note")};
};

namespace lq::db {
namespace {

struct StatementCase {
    std::string_view sql;
    bool selects;
    bool inserts;
};

constexpr StatementCase kCases[] = {
    {"SELECT id, count, note FROM probes", true, false},
    {"SELECT p.id, p.count, q.note \nFROM probes p JOIN notes q", true, false},
    {"SELECT id, note, count FROM probes", false, false},         // order
    {"SELECT id, count FROM probes", false, false},               // one short
    {"SELECT id, count, note, extra FROM probes", false, false},  // one more
    {"SELECT id, counts, note FROM probes", false, false},        // a name off by a letter
    {"SELECT id, count, note", false, false},                     // no FROM
    {"INSERT INTO probes (id, count, note) VALUES (?1, ?2, ?3)", false, true},
    {"INSERT INTO probes (id, count, note) VALUES (?1, ?2)", false, false},  // a parameter short
    {"INSERT INTO probes (id, note, count) VALUES (?1, ?2, ?3)", false, false},
    {"INSERT INTO probes (id, count) VALUES (?1, ?2, ?3)", false, false},
    {"\n    SELECT id, count, note\n    FROM probes\n", true, false},  // laid out over lines
};

// The check runs where it is meant to: in constant expressions.
static_assert(selects<Probe>(kCases[0].sql) && !selects<Probe>(kCases[2].sql));
static_assert(inserts<Probe>(kCases[7].sql) && !inserts<Probe>(kCases[8].sql));

TEST(ColumnLists, HoldExactlyForTheRecordsFieldsInOrder) {
    for (const auto& c : kCases) {
        EXPECT_EQ(selects<Probe>(c.sql), c.selects) << c.sql;
        EXPECT_EQ(inserts<Probe>(c.sql), c.inserts) << c.sql;
    }
}

TEST(ColumnLists, ADescribedRecordIsBoundAndReadBackByItsFields) {
    lq::testing::MigratedDatabase db;
    ASSERT_TRUE(execute(db.connection(), "CREATE TABLE probes (id TEXT, count INTEGER, note TEXT)"));
    const Probe rows[] = {{"a", 7, "first"}, {"b", -1, std::nullopt}};
    for (const Probe& row : rows) {
        auto insert = db.connection().prepare("INSERT INTO probes (id, count, note) VALUES (?1, ?2, ?3)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(bind_record(*insert, row));
        ASSERT_TRUE(step_to_end(*insert));
    }
    auto select = db.connection().prepare("SELECT id, count, note FROM probes ORDER BY id");
    ASSERT_TRUE(select);
    std::vector<Probe> read;
    auto done = read_records(*select, read, [] { return Probe{"stale", 99, "stale"}; });
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(read, std::vector<Probe>(std::begin(rows), std::end(rows)));
}

}  // namespace
}  // namespace lq::db
