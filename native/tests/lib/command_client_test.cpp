// The command client: names routed as the window routes them, who answered, the reply's forms,
// and a client on a connection its caller opened.
#include <gtest/gtest.h>

#include <string>

#include "lib/client/command_client.h"
#include "lib/command_fixture.h"
#include "lib/host/command_host_protocol.h"
#include "lib/commands/open_database.h"

namespace lq::app::testing {
namespace {

using ClientRouting = CommandTest;

// Each case fixes ok, text and whether a command answered, across four routes: a known command, an
// unknown name where letter case and the empty name count, a plugin name outside the ACL, and a
// dialog name the command host cannot serve.
TEST_F(ClientRouting, NamesGoWhereTheWindowSendsThem) {
    struct Case {
        const char* name;
        bool ok;
        const char* text;
        bool answered_by_command;
    };
    const Case cases[] = {
        {"get_students", true, "[]", true},
        {"add_student", false,
         "invalid args `name` for command `add_student`: command add_student missing required key name", true},
        {"Get_Students", false, "Command Get_Students not found", false},
        {"", false, "Command  not found", false},
        {"plugin:window|close", false, "Command plugin:window|close not allowed by ACL", false},
        {"plugin:nothing|here", false, "Command plugin:nothing|here not allowed by ACL", false},
        {"plugin:dialog|open", false, "Command plugin:dialog|open cannot show a dialog in the command host", false},
        {"plugin:dialog|save", false, "Command plugin:dialog|save cannot show a dialog in the command host", false},
        {"plugin:dialog|message", false, "Command plugin:dialog|message cannot show a dialog in the command host",
         false},
    };
    for (const Case& c : cases) {
        const CommandReply reply = client().call(c.name);
        EXPECT_EQ(reply.ok, c.ok) << c.name;
        EXPECT_EQ(reply.text, c.text) << c.name;
        EXPECT_EQ(reply.answered_by_command, c.answered_by_command) << c.name;
    }
    // The text built by dialog_unavailable_text is the same one the dialog cases above expect.
    EXPECT_EQ(dialog_unavailable_text("plugin:dialog|open"),
              "Command plugin:dialog|open cannot show a dialog in the command host");
}

TEST_F(ClientRouting, TheParsedReplyIsTheValueOrTheErrorAsAString) {
    const CommandReply added = client().call("add_subject", {{"name", "Math"}});
    ASSERT_TRUE(added.ok) << added.text;
    // On success json() parses the reply text, so dumping it compactly gives that text back.
    const shell::Json subject = added.json();
    EXPECT_EQ(subject.at("name"), "Math");
    EXPECT_EQ(subject.at("is_published"), false);
    EXPECT_EQ(subject.dump(), added.text);

    const CommandReply refused = client().call("Nothing");
    // For a refused call json() does not fail; it gives the error text as a JSON string.
    EXPECT_EQ(refused.json(), shell::Json("Command Nothing not found"));
}

TEST_F(ClientRouting, AReplyThatCannotBeWrittenAsJsonIsAnErrorSayingWhy) {
    // A stored name that is not valid UTF-8 (written past the commands, which refuse one).
    exec("INSERT INTO students (id, display_name, grade_range) VALUES ('s1', CAST(X'41FF' AS TEXT), 'Unassigned')");
    // The reason carries the JSON library's own exception text, which names the byte and its
    // index.
    const std::string why = "the reply cannot be written as JSON: [json.exception.type_error.316] invalid "
                            "UTF-8 byte at index 1: 0xFF";
    const CommandReply reply = client().call("get_students");
    EXPECT_FALSE(reply.ok);
    // The command itself ran; the failure came when its result was written as JSON, so it still
    // counts as answered by the command.
    EXPECT_TRUE(reply.answered_by_command);
    EXPECT_EQ(reply.text, why);
    // The command host answers it on its line, the id kept.
    EXPECT_EQ(CommandHostSession(client()).answer_line(R"({"id":7,"cmd":"get_students"})"),
              R"({"id":7,"err":")" + why + R"("})");
}

TEST(ClientOnAGivenConnection, ServesTheConnectionItWasGiven) {
    // An in-memory database opened by the caller, then moved into the client, which serves it as
    // is.
    auto connection = open_database(":memory:");
    ASSERT_TRUE(connection) << connection.error().text();
    CommandClient client(std::move(connection).value());
    const CommandReply added = client.call("add_student", {{"name", "Ann"}});
    ASSERT_TRUE(added.ok) << added.text;
    const std::string id = added.json().at("id");
    EXPECT_EQ(client.call("get_students").text, R"([{"id":")" + id + R"(","name":"Ann"}])");
    // with_lock runs the lambda on the client's connection; the check shows no transaction was
    // left open after the two calls.
    auto open = client.state().with_lock([](db::Connection& db) -> Expected<bool, std::string> {
        return db.in_transaction();
    });
    ASSERT_TRUE(open);
    EXPECT_FALSE(*open);
}

}  // namespace
}  // namespace lq::app::testing
