// The backup document and its rows, fields in file order. Each row is described once, by its
// fields: their names are the keys of the file and the columns of the table alike. The four
// backed-up tables are listed once, by PerBackedUpTable: the document is a list of rows for each,
// and whatever else is kept for each table (a count, a statement, a row handler) is the same
// record with something else per table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/records/fields.h"

namespace lq::db {

struct ExportStudent {
    std::string id;
    std::string display_name;
    std::string grade_range;
    bool operator==(const ExportStudent&) const = default;
};

struct ExportSubject {
    std::string id;
    std::string name;
    std::int64_t is_published = 0;
    bool operator==(const ExportSubject&) const = default;
};

struct ExportCard {
    std::string id;
    std::string type;
    std::string question;
    std::string choices;
    std::string accepted_answers;
    std::string source;
    std::string status;
    std::string grade_range;
    std::int64_t difficulty = 0;
    std::optional<std::string> subject_id;
    std::optional<std::string> student_id;
    bool operator==(const ExportCard&) const = default;
};

struct ExportAttempt {
    std::int64_t id = 0;
    std::string student_id;
    std::string card_id;
    std::string submitted_answer;
    std::int64_t is_correct = 0;
    std::int64_t attempt_number = 0;
    std::string attempted_at;
    bool operator==(const ExportAttempt&) const = default;
};

// A `Kept<Row>` for each backed-up table, in file order.
template <template <class Row> class Kept>
struct PerBackedUpTable {
    Kept<ExportStudent> students{};
    Kept<ExportSubject> subjects{};
    Kept<ExportCard> cards{};
    Kept<ExportAttempt> attempts{};
    bool operator==(const PerBackedUpTable&) const = default;
};

template <class Row>
using RowList = std::vector<Row>;
template <class Row>
using RowCount = std::size_t;

// The document: every row of each table.
using AppBackup = PerBackedUpTable<RowList>;

// How many rows each table gave, or each list of a document holds.
using RowCounts = PerBackedUpTable<RowCount>;

}  // namespace lq::db

namespace lq::records {

template <>
struct Described<db::ExportStudent> {
    using R = db::ExportStudent;
    static constexpr std::string_view name = "struct ExportStudent";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::display_name>("display_name"),
        field<&R::grade_range>("grade_range"),
    };
};

template <>
struct Described<db::ExportSubject> {
    using R = db::ExportSubject;
    static constexpr std::string_view name = "struct ExportSubject";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::name>("name"),
        field<&R::is_published>("is_published"),
    };
};

template <>
struct Described<db::ExportCard> {
    using R = db::ExportCard;
    static constexpr std::string_view name = "struct ExportCard";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::type>("type"),
        field<&R::question>("question"),
        field<&R::choices>("choices"),
        field<&R::accepted_answers>("accepted_answers"),
        field<&R::source>("source"),
        field<&R::status>("status"),
        field<&R::grade_range>("grade_range"),
        field<&R::difficulty>("difficulty"),
        field<&R::subject_id>("subject_id"),
        field<&R::student_id>("student_id"),
    };
};

template <>
struct Described<db::ExportAttempt> {
    using R = db::ExportAttempt;
    static constexpr std::string_view name = "struct ExportAttempt";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::student_id>("student_id"),
        field<&R::card_id>("card_id"),
        field<&R::submitted_answer>("submitted_answer"),
        field<&R::is_correct>("is_correct"),
        field<&R::attempt_number>("attempt_number"),
        field<&R::attempted_at>("attempted_at"),
    };
};

// The document: one list per backed-up table, in file order. Whatever is kept per table, the
// name is the document's: the backup scan reads the document into what it keeps of each list.
template <template <class Row> class Kept>
struct Described<db::PerBackedUpTable<Kept>> {
    using R = db::PerBackedUpTable<Kept>;
    static constexpr std::string_view name = "struct AppBackup";
    static constexpr std::tuple fields{
        field<&R::students>("students"),
        field<&R::subjects>("subjects"),
        field<&R::cards>("cards"),
        field<&R::attempts>("attempts"),
    };
};

}  // namespace lq::records

namespace lq::db {

inline constexpr std::size_t kBackedUpTableCount = records::field_count<AppBackup>;

// A backed-up table as for_each_backed_up_table hands it on: `Row` its rows, `key` the key of
// its list in the document, `place` the list's place there (0 for the first).
template <class Row>
struct TableInDocument {
    std::string_view key;
    std::size_t place = 0;
};

// Calls visit(TableInDocument<Row>) for each backed-up table, in file order.
template <class Visit>
constexpr void for_each_backed_up_table(Visit&& visit) {
    records::for_each_field<AppBackup>([&](const auto& list, auto place) {
        using Row = typename std::remove_cvref_t<decltype(list)>::value::value_type;
        visit(TableInDocument<Row>{list.name, place});
    });
}

// The place of `Row`'s table in the document (the table count for any other type, which no
// table_of below accepts).
template <class Row>
inline constexpr std::size_t kPlaceOf = [] {
    std::size_t found = kBackedUpTableCount;
    for_each_backed_up_table([&]<class Table>(TableInDocument<Table> table) {
        if (std::is_same_v<Table, Row>) found = table.place;
    });
    return found;
}();

// What `tables` keeps for the table of `Row`.
template <class Row, template <class> class Kept>
constexpr Kept<Row>& table_of(PerBackedUpTable<Kept>& tables) {
    return std::get<kPlaceOf<Row>>(records::members_of(tables));
}
template <class Row, template <class> class Kept>
constexpr const Kept<Row>& table_of(const PerBackedUpTable<Kept>& tables) {
    return std::get<kPlaceOf<Row>>(records::members_of(tables));
}

}  // namespace lq::db
