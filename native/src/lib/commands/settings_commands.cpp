// The parent lock: PIN check, settings summary, PIN and security question storage.
#include "db/queries/settings.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/commands.h"

namespace lq::app::commands {

void check_parent_pin(shell::Invocation& invocation, shell::StateRegistry& states) {
    // A missing or wrongly typed pin rejects the invocation before the lock is taken.
    run_command(invocation, states, parameters(TextArg{"pin"}),
                [](db::Connection& connection, const std::string& pin) {
                    // Whatever the store returns for the pin as given becomes the reply, and a
                    // store error becomes its display text.
                    return with_display_text(db::check_pin(connection, pin));
                });
}

void get_settings(shell::Invocation& invocation, shell::StateRegistry& states) {
    // There are no arguments, so a rejection can only come from the missing state, a poisoned lock
    // or the store.
    run_command(invocation, states, [](db::Connection& connection) {
        return with_display_text(db::load_settings_summary(connection));
    });
}

void setup_pin(shell::Invocation& invocation, shell::StateRegistry& states) {
    // The five texts are extracted in order, and the first refusal answers the invocation, so
    // nothing is stored unless all five arrive.
    run_command(invocation, states,
                parameters(TextArg{"pin"}, TextArg{"q1"}, TextArg{"a1"}, TextArg{"q2"},
                           TextArg{"a2"}),
                [](db::Connection& connection, const std::string& pin, const std::string& q1,
                   const std::string& a1, const std::string& q2, const std::string& a2) {
                    return with_display_text(
                        db::store_pin_and_questions(connection, pin, q1, a1, q2, a2));
                });
}

void verify_security_answer(shell::Invocation& invocation, shell::StateRegistry& states) {
    // The payload key is questionNum, which the body receives as question_number.
    run_command(invocation, states, parameters(Int32Arg{"questionNum"}, TextArg{"answer"}),
                [](db::Connection& connection, std::int32_t question_number,
                   const std::string& answer) {
                    // No range is checked here; the number goes to the store as received.
                    return with_display_text(
                        db::check_security_answer(connection, question_number, answer));
                });
}

void update_pin(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"pin"}),
                [](db::Connection& connection, const std::string& pin) {
                    // Only the pin reaches the store; the security questions are not passed.
                    return with_display_text(db::store_pin(connection, pin));
                });
}

void update_security_questions(shell::Invocation& invocation, shell::StateRegistry& states) {
    // The four texts are extracted in order, and the pin is not touched.
    run_command(invocation, states,
                parameters(TextArg{"q1"}, TextArg{"a1"}, TextArg{"q2"}, TextArg{"a2"}),
                [](db::Connection& connection, const std::string& q1, const std::string& a1,
                   const std::string& q2, const std::string& a2) {
                    return with_display_text(
                        db::store_security_questions(connection, q1, a1, q2, a2));
                });
}

}  // namespace lq::app::commands
