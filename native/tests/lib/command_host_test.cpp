// The command host's line protocol, in-process through the command client, and end to end
// through the command-host executable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command_fixture.h"
#include "lib/host/command_host_protocol.h"

namespace lq::app::testing {
namespace {

// Each answer builds a new session on the fixture's client, so only the database carries over from
// one line to the next.
class CommandHostProtocol : public CommandTest {
protected:
    std::string answer(const std::string& line) { return CommandHostSession(client()).answer_line(line); }
};

TEST_F(CommandHostProtocol, AnswersOneLinePerRequestWithTheIdEchoed) {
    // The id is echoed as given, whether number or string, and as null when absent; the reply
    // always puts id first, wherever it stood in the request.
    EXPECT_EQ(answer(R"({"id":1,"cmd":"get_students","args":{}})"), R"({"id":1,"ok":[]})");
    EXPECT_EQ(answer(R"({"cmd":"get_subjects","args":{},"id":"x-7"})"), R"({"id":"x-7","ok":[]})");
    EXPECT_EQ(answer(R"({"cmd":"get_subjects","args":{}})"), R"({"id":null,"ok":[]})");
    // A request without args is served as if args were an empty object.
    EXPECT_EQ(answer(R"({"id":2,"cmd":"get_settings"})"),
              R"({"id":2,"ok":{"is_pin_set":false,"security_question_1":null,"security_question_2":null}})");
    // Only the first 20 characters are compared, since the new student's id is generated.
    EXPECT_EQ(answer(R"({"id":3,"cmd":"add_student","args":{"name":"Ann"}})").substr(0, 20),
              R"({"id":3,"ok":{"id":")");
    EXPECT_EQ(answer(R"({"id":4,"cmd":"check_parent_pin","args":{"pin":1}})"),
              R"({"id":4,"err":"invalid args `pin` for command `check_parent_pin`: invalid type: integer `1`, expected a string"})");
    // The raw string uses the delimiter x because the expected text contains a closing parenthesis
    // followed by a quote.
    EXPECT_EQ(answer(R"({"id":5,"cmd":"export_data","args":{"filePath":"/nonexistent-dir/b.json"}})"),
              R"x({"id":5,"err":"No such file or directory (os error 2)"})x");
}

TEST_F(CommandHostProtocol, RoutesNamesAsTheShellDoesForWindowMain) {
    // Names are matched exactly, so a case change or a trailing space gives not found.
    EXPECT_EQ(answer(R"({"id":1,"cmd":"Get_Students","args":{}})"),
              R"({"id":1,"err":"Command Get_Students not found"})");
    EXPECT_EQ(answer(R"({"id":2,"cmd":"get_students ","args":{}})"),
              R"({"id":2,"err":"Command get_students  not found"})");
    EXPECT_EQ(answer(R"({"id":3,"cmd":"plugin:window|close","args":{}})"),
              R"({"id":3,"err":"Command plugin:window|close not allowed by ACL"})");
    EXPECT_EQ(answer(R"({"id":4,"cmd":"plugin:app|app_hide","args":{}})"),
              R"({"id":4,"err":"Command plugin:app|app_hide not allowed by ACL"})");
    for (const char* dialog : {"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message"}) {
        EXPECT_EQ(answer(std::string(R"({"id":5,"cmd":")") + dialog + R"(","args":{}})"),
                  R"({"id":5,"err":")" + dialog_unavailable_text(dialog) + R"("})");
    }
}

TEST_F(CommandHostProtocol, LinesThatAreNoRequestGetAnErrorAndTheHostGoesOn) {
    // Empty text, non-JSON, JSON that is not an object, an object without cmd, a cmd that is not
    // text, and an unfinished object: each must get a non-empty err and no ok.
    const char* bad_lines[] = {"", "not json", "[1,2]", "\"get_students\"", R"({"id":9})",
                               R"({"id":9,"cmd":5,"args":{}})", R"({"id":9,"cmd":"get_students")"};
    for (const char* line : bad_lines) {
        const shell::Json reply = shell::Json::parse(answer(line));
        ASSERT_TRUE(reply.contains("err")) << line;
        EXPECT_TRUE(reply["err"].is_string()) << line;
        EXPECT_FALSE(reply["err"].get<std::string>().empty()) << line;
        EXPECT_FALSE(reply.contains("ok")) << line;
    }
    // A well-formed object whose cmd is not text gets this exact message, with its id kept.
    EXPECT_EQ(answer(R"({"id":9,"cmd":5})"), R"({"id":9,"err":"the line has no \"cmd\" text"})");
    // After all the bad lines, a good request is still served.
    EXPECT_EQ(answer(R"({"id":10,"cmd":"get_students","args":{}})"), R"({"id":10,"ok":[]})");
}

TEST_F(CommandHostProtocol, AReplyThatCannotBeWrittenAsJsonAnswersAnError) {
    add_student("Bo");
    // Invalid UTF-8 is written past the commands through the raw connection; only the prefix of
    // the answer is checked.
    exec("UPDATE students SET display_name = CAST(X'42FF' AS TEXT)");
    const std::string line = answer(R"({"id":7,"cmd":"get_students","args":{}})");
    const std::string prefix = R"({"id":7,"err":"the reply cannot be written as JSON: )";
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    // The next request is answered normally.
    EXPECT_EQ(answer(R"({"id":8,"cmd":"get_subjects","args":{}})"), R"({"id":8,"ok":[]})");
}

// Concatenates part times times, reserving the whole length first.
std::string repeat(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

// Request lines whose args, id or an ignored member nest `levels` arrays, closed or not.
std::vector<std::string> deep_lines(std::size_t levels) {
    // Both the closed and the unfinished form are produced, so the depth limit must be hit before
    // the line is found to be unfinished.
    const std::string closed = repeat("[", levels) + repeat("]", levels), open = repeat("[", levels);
    return {
        R"({"id":1,"cmd":"get_students","args":)" + closed + "}",
        R"({"id":1,"cmd":"get_students","args":)" + open,
        R"({"id":1,"cmd":"get_students","args":{},"ignored":)" + closed + "}",
        R"({"id":1,"cmd":"get_students","args":{},"ignored":)" + open,
        R"({"cmd":"get_students","args":{},"id":)" + closed + "}",
        R"({"cmd":"get_students","args":{},"id":)" + open,
    };
}

// A refused line always answers id null, even when its id member comes before the deep part.
std::string too_deep_answer() { return R"({"id":null,"err":")" + too_deep_line_text() + R"("})"; }

TEST_F(CommandHostProtocol, LinesNestedTooDeepAreRefusedWhereverTheDepthStands) {
    // Already 128 levels inside a member is refused, because the line's own object counts as one
    // more.
    EXPECT_EQ(too_deep_line_text(), "the line nests deeper than 128 levels of arrays and objects");
    for (std::size_t levels : {std::size_t{128}, std::size_t{60'000}, std::size_t{1'000'000}}) {
        for (const auto& line : deep_lines(levels)) {
            EXPECT_EQ(answer(line), too_deep_answer()) << levels << ": " << line.substr(0, 60);
            // After each refused line a normal request is still answered, so no state is left
            // behind.
            EXPECT_EQ(answer(R"({"id":2,"cmd":"get_students"})"), R"({"id":2,"ok":[]})");
        }
    }
    // The line's own braces are one level: 127 more inside are read.
    const std::string deepest = repeat("[", 127) + repeat("]", 127);
    EXPECT_EQ(answer(R"({"id":3,"cmd":"get_students","args":)" + deepest + "}"), R"({"id":3,"ok":[]})");
    // An id nested 127 deep is echoed back exactly as written.
    EXPECT_EQ(answer(R"({"cmd":"get_students","id":)" + deepest + "}"), R"({"id":)" + deepest + R"(,"ok":[]})");
    // 126 arrays inside args plus the args object and the line's object make 128 levels, which are
    // read; the command then refuses the array as studentId.
    EXPECT_EQ(answer(R"({"id":4,"cmd":"get_cards","args":{"studentId":)" + repeat("[", 126) + repeat("]", 126) + "}}"),
              R"({"id":4,"err":"invalid args `studentId` for command `get_cards`: invalid type: sequence, expected a string"})");
}

// Runs the command-host executable with `args`, feeding `input` on standard input.
struct HostRun {
    // Stays -1 when the pipes cannot be made or the child did not exit normally.
    int status = -1;
    std::string out;
    std::string err;
};

// Reads until end of file (0) or an error (negative), in 4096-byte chunks.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

HostRun run_host(const std::vector<std::string>& args, const std::string& input) {
    int in[2], out[2], err[2];
    HostRun run;
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        // In the child, the pipe ends become standard input, output and error, and every original
        // descriptor is closed so that only the parent holds the other ends.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>(LQ_COMMAND_HOST_PATH)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(LQ_COMMAND_HOST_PATH, argv.data());
        // Reached only when execv fails; _exit ends the child without running the test process's
        // exit handlers.
        _exit(127);
    }
    // The parent closes the ends it does not use; without closing out[1] and err[1] here, read_all
    // would never see end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The answers are small: all of them fit the pipe while the whole input is written.
    (void)!write(in[1], input.data(), input.size());
    // Closing the write end gives the host end of input, which ends its loop.
    close(in[1]);
    run.out = read_all(out[0]);
    run.err = read_all(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code when the child exited normally, otherwise -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandHostExecutable, ServesLinesUntilEndOfInputAndKeepsTheData) {
    TempFolder folder;
    const std::string db = folder.file("host.db");
    // Five lines, one of them garbage; each must get exactly one answer line, in the same order.
    HostRun run = run_host({db},
                       "{\"id\":1,\"cmd\":\"add_subject\",\"args\":{\"name\":\"Math\"}}\n"
                       "garbage\n"
                       "{\"id\":2,\"cmd\":\"get_cards\",\"args\":{}}\n"
                       "{\"id\":3,\"cmd\":\"plugin:dialog|save\",\"args\":{}}\n"
                       "{\"id\":4,\"cmd\":\"get_subjects\",\"args\":{}}\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    // Splits the output at each newline; text after the last newline is not counted.
    for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(run.out.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 5u) << run.out;
    const std::string subject = shell::Json::parse(lines[0])["ok"]["id"].get<std::string>();
    EXPECT_EQ(lines[0], R"({"id":1,"ok":{"id":")" + subject + R"(","name":"Math","is_published":false}})");
    // The garbage line gets an error whose text is not fixed here.
    EXPECT_NE(shell::Json::parse(lines[1])["err"], nullptr);
    EXPECT_EQ(lines[2],
              R"({"id":2,"err":"invalid args `studentId` for command `get_cards`: command get_cards missing required key studentId"})");
    EXPECT_EQ(lines[3], R"({"id":3,"err":")" + dialog_unavailable_text("plugin:dialog|save") + R"("})");
    EXPECT_EQ(lines[4], R"({"id":4,"ok":[{"id":")" + subject + R"(","name":"Math","is_published":false}]})");

    // A second run on the same file sees the data: the file was migrated and written.
    run = run_host({db}, "{\"id\":1,\"cmd\":\"get_subjects\",\"args\":{}}\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, R"({"id":1,"ok":[{"id":")" + subject + R"(","name":"Math","is_published":false}]})" "\n");
}

TEST(CommandHostExecutable, AnswersEveryLineNestedAMillionDeepAndGoesOn) {
    TempFolder folder;
    std::string input;
    const auto lines = deep_lines(1'000'000);
    // Each deep line is followed by a normal request, so every refusal must be followed by a
    // normal answer.
    for (const auto& line : lines) input += line + "\n{\"id\":2,\"cmd\":\"get_subjects\"}\n";
    const HostRun run = run_host({folder.file("deep.db")}, input);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (std::size_t i = 0; i < lines.size(); ++i) expected += too_deep_answer() + "\n{\"id\":2,\"ok\":[]}\n";
    EXPECT_EQ(run.out, expected);
}

TEST(CommandHostExecutable, StartUpFailuresWriteTheStopMessageAndFail) {
    TempFolder folder;
    // The database's folder does not exist, so opening fails before any input is read.
    HostRun run = run_host({folder.file("no/such/folder/x.db")}, "");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err.rfind("Failed to open database: ", 0), 0u) << run.err;
    // Nothing is written to standard output when start-up fails.
    EXPECT_EQ(run.out, "");

    const std::string not_db = folder.file("not.db");
    // A text file in place of the database gets past opening and fails when migrations run.
    std::ofstream(not_db) << "this is not an SQLite database, just some text that is long enough";
    run = run_host({not_db}, "{\"id\":1,\"cmd\":\"get_students\",\"args\":{}}\n");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err.rfind("Failed to run migrations: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace lq::app::testing
