/*
 * Times get_cards, get_dashboard_data and save_attempt through the command client against their
 * SQL, run directly on that client's own connection. Both sides share one open database and its
 * lock. Each pair goes through alternate with no set-up on either side, and each read figure notes
 * the byte size of the last reply.
 */
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "direct_sql.h"
#include "figures.h"
#include "lib/client/command_client.h"

namespace lq::bench {
namespace {

using app::CommandClient;
using Json = shell::Json;

// Runs `sql` (one of the direct_* functions) on the client's connection under the lock.
template <class Sql>
void run_direct(CommandClient& client, Sql&& sql) {
    // Runs under the DbState lock, as a command does, so the direct SQL pays for the same locking
    // and never runs beside a command.
    auto result = client.state().with_lock(
        [&](db::Connection& connection) -> Expected<std::int64_t, std::string> {
            return sql(connection.handle());
        });
    if (!result) throw BenchFailure(result.error());
}

// Returns the reply text so the caller can measure it; a failed reply throws with the command name
// in front.
std::string run_command(CommandClient& client, const std::string& command, const Json& args) {
    auto reply = client.call(command, args);
    if (!reply.ok) throw BenchFailure(command + ": " + reply.text);
    return std::move(reply.text);
}

std::string reply_note(std::size_t reply_size) {
    return "reply: " + std::to_string(reply_size) +
           " bytes of JSON text, written by the command layer (counted)";
}

}  // namespace

Expected<std::vector<Figure>, std::string> command_figures(const Dataset& dataset,
                                                           const Workspace& workspace, int runs) {
    return failures_as_errors([&]() -> Expected<std::vector<Figure>, std::string> {
        std::vector<Figure> figures;
        // save_attempt adds rows: the figures run on a copy of the base database.
        std::filesystem::copy_file(dataset.db_path, workspace.work_db(),
                                   std::filesystem::copy_options::overwrite_existing);
        auto opened = CommandClient::open(workspace.work_db());
        if (!opened) return unexpected(opened.error().text());
        // Refers into the unique_ptr held by `opened`, which lives until the lambda returns, past
        // the last use of the client.
        CommandClient& client = **opened;
        const std::string& student = dataset.big_student_id;
        const Json student_args = {{"studentId", student}};

        // Only the size of a reply is kept: holding the previous text while the next call runs
        // would measure that call on a heap the program never has.
        std::size_t cards_reply_size = 0;
        // get_cards gets twice the given runs, and save_attempt three times; the dashboard uses
        // the runs as given.
        Medians cards = alternate(
            runs * 2, nullptr,
            [&] { cards_reply_size = run_command(client, "get_cards", student_args).size(); },
            nullptr,
            [&] { run_direct(client, [&](sqlite3* db) { return direct_load_cards(db, student); }); });
        figures.push_back({"get_cards (5,000 cards)", "the card list SQL, columns read", cards.subject,
                           cards.reference, Unit::seconds, 1.1,
                           reply_note(cards_reply_size)});

        std::size_t dashboard_reply_size = 0;
        Medians dashboard = alternate(
            runs, nullptr,
            [&] { dashboard_reply_size = run_command(client, "get_dashboard_data", student_args).size(); },
            nullptr,
            [&] { run_direct(client, [&](sqlite3* db) { return direct_dashboard(db, student); }); });
        figures.push_back({"get_dashboard_data (100,000 rows)", "the report SQL, columns read",
                           dashboard.subject, dashboard.reference, Unit::seconds, 1.1,
                           reply_note(dashboard_reply_size)});

        const Json attempt_args = {{"studentId", student},
                                   {"cardId", dataset.big_student_card_id},
                                   {"isCorrect", true}};
        // Both sides insert a row on every run, so the card's attempts keep growing and the direct
        // side's lookup finds a higher number each time.
        Medians attempt = alternate(
            runs * 3, nullptr, [&] { run_command(client, "save_attempt", attempt_args); }, nullptr,
            [&] {
                run_direct(client, [&](sqlite3* db) {
                    return direct_save_attempt(db, student, dataset.big_student_card_id);
                });
            });
        figures.push_back({"save_attempt", "the lookup + INSERT SQL", attempt.subject,
                           attempt.reference, Unit::seconds, 1.1, ""});
        return figures;
    });
}

}  // namespace lq::bench
