// The records the commands send back to the page, and how they are made from the store's rows.
// Subject and SettingsSummary are sent as the store returns them (db::Subject,
// db::SettingsSummary). Each is described by its fields, under the keys the page reads.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/memory/arena_list.h"
#include "common/records/fields.h"
#include "db/records/card_row.h"
#include "db/records/dashboard_attempt_row.h"
#include "db/records/settings_summary.h"
#include "db/records/student_row.h"
#include "db/records/subject.h"

namespace lq::app {

struct Student {
    std::string id;
    std::string name;
    bool operator==(const Student&) const = default;
};

struct Card {
    std::string id;
    std::string question;
    std::string answer;                                // empty when the row has none
    std::optional<std::vector<std::string>> choices;  // null when the row has none
    std::string subject_id;                            // empty when the card has no subject
    std::string student_id;                            // empty when it has none
    bool operator==(const Card&) const = default;
};

// The report's texts stay in the arena the store's rows were read into.
struct DashboardAttempt {
    std::int64_t id = 0;
    std::pmr::string card_id;
    bool is_correct = false;
    std::pmr::string submitted_answer;
    std::pmr::string timestamp;
    std::optional<std::pmr::string> question;  // null when the card is gone
    bool operator==(const DashboardAttempt&) const = default;
};

using DashboardAttempts = memory::ArenaList<DashboardAttempt>;

// A command that only changes data replies JSON null.
struct NoValue {};

Student to_student(db::StudentRow row);
Card to_card(db::CardRow row);
DashboardAttempt to_dashboard_attempt(db::DashboardAttemptRow row);

std::vector<Student> to_students(std::vector<db::StudentRow> rows);
std::vector<Card> to_cards(std::vector<db::CardRow> rows);
DashboardAttempts to_dashboard_attempts(db::DashboardAttemptRows rows);

}  // namespace lq::app

namespace lq::records {

template <>
struct Described<app::Student> {
    using R = app::Student;
    static constexpr std::string_view name = "Student";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::name>("name"),
    };
};

template <>
struct Described<app::Card> {
    using R = app::Card;
    static constexpr std::string_view name = "Card";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::question>("question"),
        field<&R::answer>("answer"),
        field<&R::choices>("choices"),
        field<&R::subject_id>("subject_id"),
        field<&R::student_id>("student_id"),
    };
};

template <>
struct Described<app::DashboardAttempt> {
    using R = app::DashboardAttempt;
    static constexpr std::string_view name = "DashboardAttempt";
    static constexpr std::tuple fields{
        field<&R::id>("id"),
        field<&R::card_id>("card_id"),
        field<&R::is_correct>("is_correct"),
        field<&R::submitted_answer>("submitted_answer"),
        field<&R::timestamp>("timestamp"),
        field<&R::question>("question"),
    };
};

}  // namespace lq::records
