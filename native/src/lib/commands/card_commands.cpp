// Cards: the parent's list with its subject filter, the study list, create, update and remove.
#include "db/queries/cards.h"
#include "db/queries/students.h"
#include "lib/commands/card_json.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/commands.h"

namespace lq::app::commands {
namespace {

using OptionalText = std::optional<std::string>;
using OptionalTextList = std::optional<std::vector<std::string>>;

// Keeps a card only when its subject is present and equal byte for byte to `subject_id`; with
// no `subject_id` every card stays. The order is kept.
std::vector<db::CardRow> filter_by_subject(std::vector<db::CardRow> rows,
                                           const OptionalText& subject_id) {
    // With no filter, rows pass through unchanged, and cards without a subject are kept only in
    // this case. For cards whose subjects are s1, none and s2, the filter s1 keeps only the first.
    if (!subject_id) return rows;
    std::vector<db::CardRow> kept;
    for (auto& row : rows) {
        // `rows` is taken by value, so moving rows out of it does not affect the caller.
        if (row.subject_id && *row.subject_id == *subject_id) kept.push_back(std::move(row));
    }
    return kept;
}

}  // namespace

// Here the subject filter is applied in memory after load_cards returns all of the student's
// cards, while get_study_session passes subjectId to its query instead.
void get_cards(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"studentId"}, OptionalTextArg{"subjectId"}),
                [](db::Connection& connection, const std::string& student_id,
                   const OptionalText& subject_id) -> CommandResult<std::vector<Card>> {
                    auto rows = with_display_text(db::load_cards(connection, student_id));
                    if (!rows) return unexpected(std::move(rows).error());
                    // The filter runs before to_cards, so only the kept rows are converted.
                    return to_cards(filter_by_subject(std::move(rows).value(), subject_id));
                });
}

void get_study_session(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"studentId"}, OptionalTextArg{"subjectId"}),
                [](db::Connection& connection, const std::string& student_id,
                   const OptionalText& subject_id) -> CommandResult<std::vector<Card>> {
                    auto rows = with_display_text(
                        db::load_study_session(connection, student_id, subject_id));
                    if (!rows) return unexpected(std::move(rows).error());
                    return to_cards(std::move(rows).value());
                });
}

// answer and choices are both optional, so a card can be created with neither; the question must
// be present, but an empty string is accepted.
void create_card(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states,
                parameters(TextArg{"studentId"}, OptionalTextArg{"subjectId"},
                           TextArg{"question"}, OptionalTextArg{"answer"},
                           OptionalTextListArg{"choices"}),
                [](db::Connection& connection, const std::string& student_id,
                   const OptionalText& subject_id, const std::string& question,
                   const OptionalText& answer,
                   const OptionalTextList& choices) -> CommandResult<NoValue> {
                    // The JSON is built before the store is touched, so a text that is not valid
                    // UTF-8 is refused here and nothing is inserted.
                    auto card_json = card_json_for_create(
                        CardFields{question, answer, choices, subject_id}, student_id);
                    if (!card_json) return unexpected(std::move(card_json).error());
                    auto inserted = with_display_text(db::insert_card(connection, *card_json));
                    // The insert result is checked only for failure; its value is dropped and the
                    // reply is an empty success.
                    if (!inserted) return unexpected(std::move(inserted).error());
                    return NoValue{};  // the new card's id is not sent
                });
}

// The card is addressed by its own id, and no studentId is read; the JSON built here has no
// student_id member.
void update_card(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states,
                parameters(TextArg{"id"}, OptionalTextArg{"subjectId"}, TextArg{"question"},
                           OptionalTextArg{"answer"}, OptionalTextListArg{"choices"}),
                [](db::Connection& connection, const std::string& id,
                   const OptionalText& subject_id, const std::string& question,
                   const OptionalText& answer,
                   const OptionalTextList& choices) -> CommandResult<NoValue> {
                    // All four fields are always written, so a missing answer, choices or
                    // subjectId goes to update_card_row as null rather than being left out.
                    auto card_json =
                        card_json_for_update(CardFields{question, answer, choices, subject_id});
                    if (!card_json) return unexpected(std::move(card_json).error());
                    return with_display_text(db::update_card_row(connection, id, *card_json));
                });
}

void delete_card(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"id"}),
                [](db::Connection& connection, const std::string& id) {
                    return with_display_text(db::remove_card(connection, id));
                });
}

// Takes a student id, not a card id: remove_all_cards is given only the student's id.
void delete_all_cards(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"studentId"}),
                [](db::Connection& connection, const std::string& student_id) {
                    return with_display_text(db::remove_all_cards(connection, student_id));
                });
}

}  // namespace lq::app::commands
