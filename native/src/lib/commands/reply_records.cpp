/*
 * Builds reply records from store rows by moving each text out of its row. A card's missing
 * answer, subject or student becomes an empty string, while choices and an attempt's question keep
 * their null.
 */
#include "lib/commands/reply_records.h"

#include <utility>

namespace lq::app {

Student to_student(db::StudentRow row) {
    return Student{std::move(row.id), std::move(row.display_name)};
}

Card to_card(db::CardRow row) {
    return Card{
        std::move(row.id),
        std::move(row.question),
        std::move(row.answer).value_or(std::string()),
        std::move(row.choices),
        std::move(row.subject_id).value_or(std::string()),
        std::move(row.student_id).value_or(std::string()),
    };
}

DashboardAttempt to_dashboard_attempt(db::DashboardAttemptRow row) {
    return DashboardAttempt{
        row.id,
        std::move(row.card_id),
        row.is_correct,
        std::move(row.submitted_answer),
        std::move(row.attempted_at),
        std::move(row.question),
    };
}

namespace {
// Reserves once, then moves each row into convert. The rows vector is consumed.
template <class Record, class Row, class Convert>
std::vector<Record> convert_all(std::vector<Row> rows, Convert convert) {
    std::vector<Record> records;
    records.reserve(rows.size());
    for (auto& row : rows) records.push_back(convert(std::move(row)));
    return records;
}
}  // namespace

std::vector<Student> to_students(std::vector<db::StudentRow> rows) {
    return convert_all<Student>(std::move(rows), to_student);
}

std::vector<Card> to_cards(std::vector<db::CardRow> rows) {
    return convert_all<Card>(std::move(rows), to_card);
}

DashboardAttempts to_dashboard_attempts(db::DashboardAttemptRows rows) {
    // The arena list does its own conversion here rather than going through convert_all.
    return std::move(rows).convert<DashboardAttempt>(to_dashboard_attempt);
}

}  // namespace lq::app
