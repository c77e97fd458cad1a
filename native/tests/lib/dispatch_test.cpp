// Name matching, the poisoned lock, and what the dispatcher does with exceptions and replies.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "lib/command_fixture.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/dispatch.h"

namespace lq::app::testing {
namespace {

// How one invocation handed straight to dispatch_command ended.
struct Dispatched {
    Handled handled = Handled::no;
    int answers = 0;
    bool ok = false;
};

// Builds an invocation with an empty JSON object as its payload and a responder that writes into
// the local outcome by reference. The counts read after dispatch_command returns therefore cover
// only replies sent during that call.
Dispatched dispatch(shell::StateRegistry& states, std::string command) {
    Dispatched outcome;
    shell::Invocation invocation{std::move(command), shell::Payload(shell::Json::object()),
                                 shell::Responder([&outcome](bool ok, shell::Json) {
                                     // Counting every call of the responder, not just the last
                                     // one, lets a test tell no reply (0) from one reply (1) from
                                     // a reply sent twice.
                                     ++outcome.answers;
                                     outcome.ok = ok;
                                 })};
    // The returned Handled value is kept apart from the answer count. An unmatched name must give
    // Handled::no with zero answers, while a matched one must give Handled::yes with exactly one
    // answer.
    outcome.handled = dispatch_command(invocation, states);
    return outcome;
}

using NameMatching = CommandTest;

// Each name differs from a real command by case, by leading or trailing whitespace, by one
// character, by a trailing newline, or by being empty or another kind of name. The test expects
// none of them to be taken and the responder never to be called, so matching is by the exact
// bytes.
TEST_F(NameMatching, NamesThatMatchNoCommandAreNotHandledAndNotAnswered) {
    for (const char* name : {"Get_Students", "get_students ", " get_students", "get_student",
                             "get_studentss", "GET_STUDENTS", "", "get_students\n", "plugin:dialog|open",
                             "update_security_question", "get_sett1ngs", "get_studentz"}) {
        const Dispatched outcome = dispatch(client().states(), name);
        EXPECT_EQ(outcome.handled, Handled::no) << '"' << name << '"';
        EXPECT_EQ(outcome.answers, 0) << '"' << name << '"';
    }
}

TEST_F(NameMatching, EveryCommandNameIsHandledAndAnsweredOnce) {
    // With {} each command either runs (no arguments) or is refused at its first argument.
    struct Expected {
        const char* name;
        const char* first_key;  // nullptr: the command takes no argument
    };
    // For each of these 26 names, a command taking arguments is refused at the key given here. For
    // example, get_cards with {} must answer "invalid args `studentId` for command `get_cards`:
    // command get_cards missing required key studentId".
    const Expected commands[] = {
        {"check_parent_pin", "pin"},        {"get_settings", nullptr},
        {"setup_pin", "pin"},               {"verify_security_answer", "questionNum"},
        {"update_pin", "pin"},              {"update_security_questions", "q1"},
        {"get_students", nullptr},          {"add_student", "name"},
        {"update_student", "id"},           {"delete_student", "id"},
        {"get_subjects", nullptr},          {"add_subject", "name"},
        {"toggle_subject_publish", "subjectId"}, {"update_subject_name", "id"},
        {"delete_subject", "subjectId"},    {"get_cards", "studentId"},
        {"create_card", "studentId"},       {"update_card", "id"},
        {"delete_card", "id"},              {"delete_all_cards", "studentId"},
        {"get_study_session", "studentId"}, {"save_attempt", "studentId"},
        {"get_dashboard_data", "studentId"}, {"clear_student_stats", "studentId"},
        {"export_data", "filePath"},        {"import_data", "filePath"},
    };
    for (const auto& command : commands) {
        const CommandReply outcome = call(command.name, "{}");
        EXPECT_TRUE(outcome.answered_by_command) << command.name;
        // A command listed with no argument must run to a successful reply on an empty store.
        // outcome.text is streamed so that a failure shows why.
        if (command.first_key == nullptr) {
            EXPECT_TRUE(outcome.ok) << command.name << ": " << outcome.text;
        } else {
            EXPECT_EQ(outcome.text, std::string("invalid args `") + command.first_key +
                                          "` for command `" + command.name + "`: command " +
                                          command.name + " missing required key " +
                                          command.first_key);
        }
    }
}

using PoisonedLock = CommandTest;

TEST_F(PoisonedLock, ABodyLeftThroughAnExceptionPoisonsTheLockForGood) {
    const std::string student = add_student("Ann");
    // The exception raised inside the body must come back out of with_lock unchanged. From then on
    // the lock stays poisoned for every later caller.
    EXPECT_THROW((void)state().with_lock([](db::Connection&) -> CommandResult<NoValue> {
                     throw std::runtime_error("boom");
                 }),
                 std::runtime_error);

    // Reads, writes and the export all answer the same poisoned text, so no command gets past the
    // lock once it is poisoned.
    const std::string poisoned = "poisoned lock: another task failed inside";
    EXPECT_EQ(err("get_students", "{}"), poisoned);
    EXPECT_EQ(err("get_settings", "{}"), poisoned);
    EXPECT_EQ(err("add_student", R"({"name":"Bo"})"), poisoned);
    EXPECT_EQ(err("export_data", R"({"filePath":")" + folder().file("b.json") + R"("})"), poisoned);
    // Still poisoned on the next call; the body does not run.
    bool ran = false;
    // A direct with_lock call after poisoning returns the poisoned text as its error without
    // entering the body.
    auto result = state().with_lock([&](db::Connection&) -> CommandResult<NoValue> {
        ran = true;
        return NoValue{};
    });
    EXPECT_FALSE(ran);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), poisoned);
    // Argument checks come first and still answer their own text.
    EXPECT_EQ(err("get_cards", "{}"),
              "invalid args `studentId` for command `get_cards`: command get_cards missing "
              "required key studentId");
    // Nothing was written while poisoned.
    EXPECT_EQ(texts("SELECT display_name FROM students"), std::vector<std::string>{"Ann"});
    // The export was refused before it wrote anything, so no file exists at the path it was given.
    EXPECT_FALSE(std::filesystem::exists(folder().file("b.json")));
}

TEST_F(PoisonedLock, ErrorsReturnedAsValuesDoNotPoison) {
    // An error returned as a value is a normal failure, not an exception, so the lock stays
    // usable.
    auto result = state().with_lock([](db::Connection&) -> CommandResult<NoValue> {
        return unexpected(std::string("a plain failure"));
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "a plain failure");
    // This command reaching the store and failing on the foreign key shows that the lock was taken
    // and released normally, with no poisoned text.
    EXPECT_EQ(err("save_attempt", R"({"studentId":"x","cardId":"y","isCorrect":true})"),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(ok("get_students", "{}"), "[]");
}

TEST_F(PoisonedLock, AnExceptionWhileTheReplyIsSentNeitherEscapesNorPoisons) {
    // The reply is sent after the lock is released: a failure there leaves the lock clean, and
    // dispatch_command does not let it through.
    shell::Invocation invocation{"get_students", shell::Payload(shell::Json::object()),
                                 shell::Responder([](bool, shell::Json) {
                                     // This responder throws as soon as the reply is sent. The
                                     // command body has already run by then.
                                     throw std::runtime_error("the sender failed");
                                 })};
    Handled handled = Handled::no;
    // dispatch_command must swallow the responder's exception and still report the name as
    // handled.
    EXPECT_NO_THROW(handled = dispatch_command(invocation, client().states()));
    EXPECT_EQ(handled, Handled::yes);
    // A later command succeeds, so a failure while sending did not poison the lock.
    EXPECT_EQ(ok("get_students", "{}"), "[]");
}

TEST_F(PoisonedLock, TheLockIsFreeWhileTheReplyIsSent) {
    // A second command run from inside the first one's sender would wait forever if the lock
    // were still held.
    std::string nested;
    shell::Invocation invocation{"get_settings", shell::Payload(shell::Json::object()),
                                 shell::Responder([&](bool, shell::Json) {
                                     // This runs a second command while the first one's reply is
                                     // being sent. It only finishes if the lock was released
                                     // before the responder was called.
                                     nested = ok("get_students", "{}");
                                 })};
    EXPECT_EQ(dispatch_command(invocation, client().states()), Handled::yes);
    EXPECT_EQ(nested, "[]");
}

// A registry with no states still matches the name. The command is answered exactly once with ok
// false rather than left unanswered.
TEST(MissingState, ACommandWithoutDbStateIsAnsweredWithAnError) {
    shell::StateRegistry empty;
    const Dispatched outcome = dispatch(empty, "get_students");
    EXPECT_EQ(outcome.handled, Handled::yes);
    EXPECT_EQ(outcome.answers, 1);
    EXPECT_FALSE(outcome.ok);
}

}  // namespace
}  // namespace lq::app::testing
