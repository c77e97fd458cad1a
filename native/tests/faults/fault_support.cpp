/*
 * Implements the fault tests' shared helpers around an in-process command client and forked child
 * processes. TestClient wraps app::CommandClient. call and must go through the commands, while
 * query, in_transaction and trace_statements reach the shared connection under the client state's
 * lock. seed_small_data, add_bulk_cards and table_snapshot build on these to fill and compare
 * databases. run_in_child forks, runs a function in the child and collects the text it writes to a
 * pipe within a deadline; become changes the child's user, and the file helpers read and write raw
 * bytes.
 */
#include "faults/fault_support.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "common/expected.h"

namespace lq::faults {

TestClient::TestClient(const std::string& db_path) {
    auto opened = app::CommandClient::open(db_path);
    // On failure client_ stays null, and later calls answer "no database" or false instead of
    // touching it.
    if (!opened) {
        ADD_FAILURE() << "open_database failed: " << opened.error().text();
        return;
    }
    client_ = std::move(opened).value();
}

Reply TestClient::call(const std::string& command, Json args) {
    if (client_ == nullptr) return Reply{false, Json("no database")};
    const app::CommandReply reply = client_->call(command, std::move(args));
    // A reply not produced by a command itself fails the test, but it is still returned as a
    // Reply.
    EXPECT_TRUE(reply.answered_by_command) << command << ": " << reply.text;
    return Reply{reply.ok, reply.json()};
}

Json TestClient::must(const std::string& command, Json args) {
    Reply reply = call(command, std::move(args));
    EXPECT_TRUE(reply.ok) << command << " failed: " << reply.value.dump();
    return reply.value;
}

std::string TestClient::query(const std::string& sql) {
    if (client_ == nullptr) return "no database";
    auto rows = client_->state().with_lock([&](db::Connection& connection) -> Expected<std::string, std::string> {
        std::string out;
        // Captureless, so it converts to the C callback sqlite3_exec needs; it runs once per row.
        // Rows (1,'a') and (2,NULL) give "1|a\n2|NULL".
        auto collect = [](void* target, int columns, char** values, char**) -> int {
            auto& text = *static_cast<std::string*>(target);
            if (!text.empty()) text += '\n';
            for (int i = 0; i < columns; ++i) {
                if (i > 0) text += '|';
                text += values[i] != nullptr ? values[i] : "NULL";
            }
            return 0;
        };
        char* message = nullptr;
        // The error message is allocated by SQLite and must be released with sqlite3_free once
        // copied.
        if (sqlite3_exec(connection.handle(), sql.c_str(), collect, &out, &message) != SQLITE_OK) {
            std::string text = message != nullptr ? message : "query failed";
            sqlite3_free(message);
            return unexpected(std::move(text));
        }
        return out;
    });
    // A failed query returns its text prefixed "error: ", so comparing against expected rows fails
    // without a separate check.
    return rows ? *rows : "error: " + rows.error();
}

bool TestClient::in_transaction() {
    if (client_ == nullptr) return false;
    auto open = client_->state().with_lock([](db::Connection& connection) -> Expected<bool, std::string> {
        return connection.in_transaction();
    });
    // False both when the lock step fails and when no transaction is open.
    return open && *open;
}

std::unique_ptr<testing::SqlTrace> TestClient::trace_statements() {
    std::unique_ptr<testing::SqlTrace> trace;
    if (client_ == nullptr) return trace;
    (void)client_->state().with_lock([&](db::Connection& connection) -> Expected<bool, std::string> {
        trace = std::make_unique<testing::SqlTrace>(connection);
        return true;
    });
    return trace;
}

std::string seed_small_data(TestClient& client) {
    client.must("setup_pin", {{"pin", "1234"}, {"q1", "Pet?"}, {"a1", "Rex"}, {"q2", "Town?"},
                              {"a2", "Ely"}});
    std::string student = client.must("add_student", {{"name", "Ann"}})["id"];
    std::string subject = client.must("add_subject", {{"name", "Maths"}})["id"];
    client.must("toggle_subject_publish", {{"subjectId", subject}, {"isPublished", true}});
    client.must("create_card", {{"studentId", student},
                                {"subjectId", subject},
                                {"question", "2 + 2?"},
                                {"answer", "4"}});
    // The card's id is read back through get_cards so the attempt can refer to it.
    Json cards = client.must("get_cards", {{"studentId", student}});
    std::string card = cards.at(0).at("id");
    client.must("save_attempt", {{"studentId", student}, {"cardId", card}, {"isCorrect", true}});
    return student;
}

void add_bulk_cards(TestClient& client, const std::string& student, int cards, int question_length) {
    if (cards <= 0) return;
    // The recursive CTE counts 1 to cards, and each row becomes card 'bulk-i' whose question is
    // question_length copies of 'q' via SQLite's printf. An INSERT yields no rows, so the expected
    // text is empty.
    EXPECT_EQ(client.query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(cards) +
                           ") INSERT INTO cards (id, type, question, accepted_answers, student_id) "
                           "SELECT 'bulk-' || i, 'text', printf('%." +
                           std::to_string(question_length) + "c', 'q'), '[\"a\"]', '" + student + "' FROM n"),
              "");
}

// Each row starts with its table's name, so rows from different tables stay distinct in the one
// text.
std::string table_snapshot(TestClient& client) {
    return client.query(
        "SELECT 'student', * FROM students ORDER BY id;"
        "SELECT 'subject', * FROM subjects ORDER BY id;"
        "SELECT 'card', * FROM cards ORDER BY id;"
        "SELECT 'attempt', * FROM attempts ORDER BY id;"
        "SELECT 'settings', * FROM settings;");
}

namespace {
// The exit status the child uses when work throws, distinct from 0 (success) and 4 (pipe write
// failed).
constexpr int kChildThrew = 5;
}  // namespace

std::string ChildOutcome::text_or_failure() const {
    if (!ended) return "the child was still running at the deadline";
    // Checked in order: a clean exit with 0 gives the text, 5 means work threw, then death by
    // signal, then any other exit status.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return text;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildThrew) return "the child threw";
    if (WIFSIGNALED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    return "the child ended with status " + std::to_string(WEXITSTATUS(status));
}

ChildOutcome run_in_child(const std::function<std::string()>& work, std::chrono::seconds deadline) {
    ChildOutcome outcome;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return outcome;
    }
    const pid_t child = fork();
    if (child == -1) {
        ADD_FAILURE() << "fork failed";
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return outcome;
    }
    if (child == 0) {
        close(pipe_fds[0]);
        // Nothing may unwind out of the child into the test that forked it (its scratch
        // folders would be removed, and the test would go on running in two processes).
        std::string text;
        try {
            text = work();
        } catch (...) {
            // Any exception ends the child at once through _exit, which runs no destructors.
            _exit(kChildThrew);
        }
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = write(pipe_fds[1], text.data() + sent, text.size() - sent);
            // A failed or empty write ends the child with status 4, which text_or_failure reports
            // as "status 4".
            if (n <= 0) _exit(4);
            sent += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // The parent closes its copy of the write end; otherwise read would never see end of file when
    // the child exits.
    close(pipe_fds[1]);
    const auto give_up_at = std::chrono::steady_clock::now() + deadline;
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up_at - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{pipe_fds[0], POLLIN, 0};
        // Timeout or error from poll loops back, and the deadline check above ends the loop.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
        if (got > 0) {
            outcome.text.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            open = false;  // the child has ended (or closed its end)
        }
    }
    close(pipe_fds[0]);
    // Only a child still running at the deadline is killed. waitpid then reaps it in every case,
    // so no zombie is left.
    if (open) kill(child, SIGKILL);
    waitpid(child, &outcome.status, 0);
    outcome.ended = !open;
    return outcome;
}

bool become(int uid) {
    if (uid < 0) return true;
    // Groups and group id are changed before the user id, since after setuid to an unprivileged
    // user they can no longer be changed. The group id used is the same number as the user id.
    return setgroups(0, nullptr) == 0 && setgid(static_cast<gid_t>(uid)) == 0 &&
           setuid(static_cast<uid_t>(uid)) == 0;
}

std::string reply_text(const Reply& reply) {
    // Json("done") gives "ok:done"; an object error gives "err:" followed by its JSON text.
    return (reply.ok ? "ok:" : "err:") +
           (reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump());
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Only the file name is kept, not the full path, so the set compares equal across folders.
        names.insert(entry.path().filename());
    }
    return names;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE is usable here because the function returns void; a failed write stops only this
    // helper, not its caller.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

}  // namespace lq::faults
