// The backup document and its rows, fields in file order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
