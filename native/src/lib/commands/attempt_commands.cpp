// Attempts: record an answer, the progress report's list, and clearing a student's attempts.
#include "db/execute.h"
#include "db/queries/attempts.h"
#include "db/queries/students_sql.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/commands.h"

namespace lq::app::commands {
namespace {

// Removes every attempt of the student; cards and everything else stay.
db::Result<void> clear_attempts(db::Connection& connection, const std::string& student_id) {
    // Only the delete statement runs, with the student id passed to db::execute; nothing here
    // checks that the student exists, so an unknown id is not refused by this function.
    return db::execute(connection, db::sql::kDeleteStudentAttempts, student_id);
}

}  // namespace

void save_attempt(shell::Invocation& invocation, shell::StateRegistry& states) {
    // isCorrect must be JSON true or false; a 0 or a 1 is refused by the boolean reader.
    run_command(invocation, states,
                parameters(TextArg{"studentId"}, TextArg{"cardId"}, BoolArg{"isCorrect"}),
                [](db::Connection& connection, const std::string& student_id,
                   const std::string& card_id, bool is_correct) {
                    return with_display_text(
                        db::insert_attempt(connection, student_id, card_id, is_correct));
                });
}

// subjectId may be missing or null, and both reach load_dashboard_attempts as an empty optional.
void get_dashboard_data(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"studentId"}, OptionalTextArg{"subjectId"}),
                [](db::Connection& connection, const std::string& student_id,
                   const std::optional<std::string>& subject_id)
                    -> CommandResult<DashboardAttempts> {
                    auto rows = with_display_text(
                        db::load_dashboard_attempts(connection, student_id, subject_id));
                    // A store failure returns before any conversion, so only rows that loaded
                    // successfully are turned into DashboardAttempts.
                    if (!rows) return unexpected(std::move(rows).error());
                    return to_dashboard_attempts(std::move(rows).value());
                });
}

void clear_student_stats(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"studentId"}),
                [](db::Connection& connection, const std::string& student_id) {
                    // The result carries no value, so the command succeeds or fails only according
                    // to whether the delete succeeded.
                    return with_display_text(clear_attempts(connection, student_id));
                });
}

}  // namespace lq::app::commands
