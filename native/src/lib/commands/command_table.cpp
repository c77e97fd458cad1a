#include "lib/commands/command_table.h"

#include <span>

namespace lq::app {
namespace {

struct Entry {
    std::string_view name;
    commands::Handler handler;
};

using namespace commands;

constexpr Entry kLength9[] = {{"setup_pin", setup_pin}, {"get_cards", get_cards}};
constexpr Entry kLength10[] = {{"update_pin", update_pin}};
constexpr Entry kLength11[] = {
    {"add_student", add_student}, {"add_subject", add_subject}, {"create_card", create_card},
    {"update_card", update_card}, {"delete_card", delete_card}, {"export_data", export_data},
    {"import_data", import_data},
};
constexpr Entry kLength12[] = {
    {"get_settings", get_settings},
    {"get_students", get_students},
    {"get_subjects", get_subjects},
    {"save_attempt", save_attempt},
};
constexpr Entry kLength14[] = {
    {"update_student", update_student},
    {"delete_student", delete_student},
    {"delete_subject", delete_subject},
};
constexpr Entry kLength16[] = {
    {"check_parent_pin", check_parent_pin},
    {"delete_all_cards", delete_all_cards},
};
constexpr Entry kLength17[] = {{"get_study_session", get_study_session}};
constexpr Entry kLength18[] = {{"get_dashboard_data", get_dashboard_data}};
constexpr Entry kLength19[] = {
    {"update_subject_name", update_subject_name},
    {"clear_student_stats", clear_student_stats},
};
constexpr Entry kLength22[] = {
    {"verify_security_answer", verify_security_answer},
    {"toggle_subject_publish", toggle_subject_publish},
};
constexpr Entry kLength25[] = {{"update_security_questions", update_security_questions}};

std::span<const Entry> entries_of_length(std::size_t length) {
    switch (length) {
        case 9: return kLength9;
        case 10: return kLength10;
        case 11: return kLength11;
        case 12: return kLength12;
        case 14: return kLength14;
        case 16: return kLength16;
        case 17: return kLength17;
        case 18: return kLength18;
        case 19: return kLength19;
        case 22: return kLength22;
        case 25: return kLength25;
        default: return {};
    }
}

}  // namespace

commands::Handler find_command(std::string_view name) {
    for (const Entry& entry : entries_of_length(name.size())) {
        if (entry.name == name) return entry.handler;
    }
    return nullptr;
}

}  // namespace lq::app
