// The records the commands send back to the page, and how they are made from the store's rows.
// Subject and SettingsSummary are sent as the store returns them (db::Subject,
// db::SettingsSummary).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

struct DashboardAttempt {
    std::int64_t id = 0;
    std::string card_id;
    bool is_correct = false;
    std::string submitted_answer;
    std::string timestamp;
    std::optional<std::string> question;  // null when the card is gone
    bool operator==(const DashboardAttempt&) const = default;
};

// A command that only changes data replies JSON null.
struct NoValue {};

Student to_student(db::StudentRow row);
Card to_card(db::CardRow row);
DashboardAttempt to_dashboard_attempt(db::DashboardAttemptRow row);

std::vector<Student> to_students(std::vector<db::StudentRow> rows);
std::vector<Card> to_cards(std::vector<db::CardRow> rows);
std::vector<DashboardAttempt> to_dashboard_attempts(std::vector<db::DashboardAttemptRow> rows);

}  // namespace lq::app
