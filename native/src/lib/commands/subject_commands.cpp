// Subjects: list, add (unpublished), publish flag, rename, remove.
#include "db/execute.h"
#include "db/queries/subjects.h"
#include "db/queries/subjects_sql.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/commands.h"

namespace lq::app::commands {
namespace {

// Stores the flag it is given (it does not flip the stored one); an id that names no subject
// changes nothing.
db::Result<void> set_published(db::Connection& connection, const std::string& subject_id,
                               bool is_published) {
    // The flag is bound as the integer 1 or 0, ahead of the subject id, in the order the statement
    // expects.
    return db::execute(connection, db::sql::kSetSubjectPublished,
                       std::int64_t{is_published ? 1 : 0}, subject_id);
}

}  // namespace

void get_subjects(shell::Invocation& invocation, shell::StateRegistry& states) {
    // Subjects go back as the store returns them, with no conversion.
    run_command(invocation, states, [](db::Connection& connection) {
        return with_display_text(db::load_subjects(connection));
    });
}

void add_subject(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"name"}),
                [](db::Connection& connection,
                   const std::string& name) -> CommandResult<db::Subject> {
                    // On failure the store's text becomes the command's error and no reply record
                    // is built.
                    auto id = with_display_text(db::insert_subject(connection, name));
                    if (!id) return unexpected(std::move(id).error());
                    // The reply is made here from the new id and the name as sent, and always
                    // reports the subject as unpublished.
                    return db::Subject{std::move(id).value(), name, false};
                });
}

void toggle_subject_publish(shell::Invocation& invocation, shell::StateRegistry& states) {
    // The keys are subjectId and isPublished, and the body receives them as subject_id and
    // is_published.
    run_command(invocation, states, parameters(TextArg{"subjectId"}, BoolArg{"isPublished"}),
                [](db::Connection& connection, const std::string& subject_id, bool is_published) {
                    // set_published yields Result<void>, so success becomes NoValue and the reply
                    // is JSON null.
                    return with_display_text(set_published(connection, subject_id, is_published));
                });
}

void update_subject_name(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"id"}, TextArg{"name"}),
                [](db::Connection& connection, const std::string& id, const std::string& name) {
                    // The subject is renamed by the id and name as sent.
                    return with_display_text(db::rename_subject(connection, id, name));
                });
}

void delete_subject(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"subjectId"}),
                [](db::Connection& connection, const std::string& subject_id) {
                    // The subject is removed by the id sent under the key subjectId.
                    return with_display_text(db::remove_subject(connection, subject_id));
                });
}

}  // namespace lq::app::commands
