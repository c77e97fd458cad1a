// The backup document and its rows, fields in file order. Each row is described once, by its
// fields: their names are the keys of the file and the columns of the table alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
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

struct AppBackup {
    std::vector<ExportStudent> students;
    std::vector<ExportSubject> subjects;
    std::vector<ExportCard> cards;
    std::vector<ExportAttempt> attempts;
    bool operator==(const AppBackup&) const = default;
};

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

// The document: one list per backed-up table, in file order.
template <>
struct Described<db::AppBackup> {
    using R = db::AppBackup;
    static constexpr std::string_view name = "struct AppBackup";
    static constexpr std::tuple fields{
        field<&R::students>("students"),
        field<&R::subjects>("subjects"),
        field<&R::cards>("cards"),
        field<&R::attempts>("attempts"),
    };
};

}  // namespace lq::records
