// Subjects: list, add (unpublished), publish flag, rename, remove.
#include "db/queries/subjects.h"
#include "lib/command_frame.h"
#include "lib/commands.h"

namespace lq::app::commands {
namespace {

// The numbered parameters are bound by index in set_published: 1 is the flag stored as an integer,
// 2 is the subject id.
constexpr std::string_view kSetPublishedSql = "UPDATE subjects SET is_published = ?1 WHERE id = ?2";

// Stores the flag it is given (it does not flip the stored one); an id that names no subject
// changes nothing.
db::Result<void> set_published(db::Connection& connection, const std::string& subject_id,
                               bool is_published) {
    auto statement = connection.prepare(kSetPublishedSql);
    // A failed prepare returns before any binding, with its error moved into the result.
    if (!statement) return unexpected(std::move(statement).error());
    // True is stored as 1 and false as 0.
    if (auto bound = statement->bind_int64(1, is_published ? 1 : 0); !bound) return bound;
    if (auto bound = statement->bind_text(2, subject_id); !bound) return bound;
    // One step runs the update; its result is checked only for an error, since an UPDATE without
    // RETURNING yields no rows.
    auto stepped = statement->step();
    if (!stepped) return unexpected(std::move(stepped).error());
    return {};
}

}  // namespace

void get_subjects(shell::Invocation& invocation, shell::StateRegistry& states) {
    // Takes no arguments and returns the loaded list, with any store error passed through
    // with_display_text.
    run_command(invocation, states, [](db::Connection& connection) {
        return with_display_text(db::load_subjects(connection));
    });
}

void add_subject(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"name"}),
                [](db::Connection& connection,
                   const std::string& name) -> CommandResult<db::Subject> {
                    // The reply is built from the new id and the given name rather than read back
                    // from the store, with is_published false for a new subject.
                    auto id = with_display_text(db::insert_subject(connection, name));
                    // An insert failure returns before any subject is built.
                    if (!id) return unexpected(std::move(id).error());
                    return db::Subject{std::move(id).value(), name, false};
                });
}

void toggle_subject_publish(shell::Invocation& invocation, shell::StateRegistry& states) {
    // The page's argument names are subjectId and isPublished, read as text and boolean in the
    // order of the lambda's parameters.
    run_command(invocation, states, parameters(TextArg{"subjectId"}, BoolArg{"isPublished"}),
                [](db::Connection& connection, const std::string& subject_id, bool is_published) {
                    return with_display_text(set_published(connection, subject_id, is_published));
                });
}

void update_subject_name(shell::Invocation& invocation, shell::StateRegistry& states) {
    // The id is read before the name, matching the lambda's parameter order.
    run_command(invocation, states, parameters(TextArg{"id"}, TextArg{"name"}),
                [](db::Connection& connection, const std::string& id, const std::string& name) {
                    return with_display_text(db::rename_subject(connection, id, name));
                });
}

void delete_subject(shell::Invocation& invocation, shell::StateRegistry& states) {
    // Only the id is read here; what removal does is left to db::remove_subject.
    run_command(invocation, states, parameters(TextArg{"subjectId"}),
                [](db::Connection& connection, const std::string& subject_id) {
                    return with_display_text(db::remove_subject(connection, subject_id));
                });
}

}  // namespace lq::app::commands
