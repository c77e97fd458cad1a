// The 26 command handlers. Each extracts its arguments, then runs its body in the command frame
// and answers the invocation exactly once.
#pragma once

#include "shell/core/invocation.h"
#include "shell/core/state_registry.h"

namespace lq::app::commands {

using Handler = void (*)(shell::Invocation&, shell::StateRegistry&);

// Parent lock (settings_commands.cpp)
void check_parent_pin(shell::Invocation&, shell::StateRegistry&);
// Takes no arguments and replies the store's settings summary.
void get_settings(shell::Invocation&, shell::StateRegistry&);
// Extracts the texts pin, q1, a1, q2 and a2, in that order.
void setup_pin(shell::Invocation&, shell::StateRegistry&);
// Extracts questionNum as a 32-bit integer, then answer.
void verify_security_answer(shell::Invocation&, shell::StateRegistry&);
// Extracts pin only.
void update_pin(shell::Invocation&, shell::StateRegistry&);
// Extracts q1, a1, q2 and a2. The pin is not among them.
void update_security_questions(shell::Invocation&, shell::StateRegistry&);

// Students (student_commands.cpp)
void get_students(shell::Invocation&, shell::StateRegistry&);
// Extracts name and replies the new Student.
void add_student(shell::Invocation&, shell::StateRegistry&);
// Extracts id and name.
void update_student(shell::Invocation&, shell::StateRegistry&);
// Extracts id.
void delete_student(shell::Invocation&, shell::StateRegistry&);

// Subjects (subject_commands.cpp)
void get_subjects(shell::Invocation&, shell::StateRegistry&);
// Extracts name and replies the new subject.
void add_subject(shell::Invocation&, shell::StateRegistry&);
// Extracts subjectId and isPublished, and stores that flag as given.
void toggle_subject_publish(shell::Invocation&, shell::StateRegistry&);
// Extracts id and name.
void update_subject_name(shell::Invocation&, shell::StateRegistry&);
// Extracts subjectId.
void delete_subject(shell::Invocation&, shell::StateRegistry&);

// Cards (card_commands.cpp)
void get_cards(shell::Invocation&, shell::StateRegistry&);
void create_card(shell::Invocation&, shell::StateRegistry&);
void update_card(shell::Invocation&, shell::StateRegistry&);
void delete_card(shell::Invocation&, shell::StateRegistry&);
void delete_all_cards(shell::Invocation&, shell::StateRegistry&);
void get_study_session(shell::Invocation&, shell::StateRegistry&);

// Attempts (attempt_commands.cpp)
void save_attempt(shell::Invocation&, shell::StateRegistry&);
void get_dashboard_data(shell::Invocation&, shell::StateRegistry&);
void clear_student_stats(shell::Invocation&, shell::StateRegistry&);

// Backup (backup_commands.cpp)
void export_data(shell::Invocation&, shell::StateRegistry&);
void import_data(shell::Invocation&, shell::StateRegistry&);

}  // namespace lq::app::commands
