// Students: list, add (grade range "Unassigned"), rename, remove.
#include "db/queries/students.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/commands.h"

namespace lq::app::commands {
namespace {
// Every new student is stored with this grade range, and the Student reply carries no grade.
constexpr const char* kNewStudentGradeRange = "Unassigned";
}  // namespace

void get_students(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states,
                [](db::Connection& connection) -> CommandResult<std::vector<Student>> {
                    // The store's error becomes its text first, so the body can return it
                    // unchanged as the command's error.
                    auto rows = with_display_text(db::load_students(connection));
                    if (!rows) return unexpected(std::move(rows).error());
                    return to_students(std::move(rows).value());
                });
}

void add_student(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"name"}),
                [](db::Connection& connection, const std::string& name) -> CommandResult<Student> {
                    auto id = with_display_text(
                        db::insert_student(connection, name, kNewStudentGradeRange));
                    if (!id) return unexpected(std::move(id).error());
                    // The reply is built from the store's new id and the name exactly as sent,
                    // with no reread of the row.
                    return Student{std::move(id).value(), name};
                });
}

void update_student(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"id"}, TextArg{"name"}),
                [](db::Connection& connection, const std::string& id, const std::string& name) {
                    // The reply is the store's result with its error turned into text.
                    return with_display_text(db::rename_student(connection, id, name));
                });
}

void delete_student(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"id"}),
                [](db::Connection& connection, const std::string& id) {
                    // The student is removed by the id as sent.
                    return with_display_text(db::remove_student(connection, id));
                });
}

}  // namespace lq::app::commands
