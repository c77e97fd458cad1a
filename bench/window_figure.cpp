#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "figures.h"
#include "lib/client/command_client.h"
#include "line_child.h"

namespace lq::bench {
namespace {

using app::CommandClient;
using shell::Json;

// The program's data folder below XDG_DATA_HOME, as start-up finds it.
constexpr const char* kAppFolder = "com.larkhollow.quizzender";

// One timed call in the page: its milliseconds and the length of the list it resolved with.
struct PageCall {
    double seconds = 0;
    long long rows = 0;
};

PageCall page_call(LineChild& window) {
    if (!window.send("run")) throw BenchFailure("the window driver stopped reading");
    auto line = window.receive();
    if (!line) throw BenchFailure("the window driver ended without an answer");
    double ms = 0;
    long long rows = -1;
    const char* end = line->data() + line->size();
    auto parsed = std::from_chars(line->data(), end, ms);
    if (parsed.ec == std::errc() && parsed.ptr != end && *parsed.ptr == ' ') {
        parsed = std::from_chars(parsed.ptr + 1, end, rows);
    }
    if (parsed.ec != std::errc() || parsed.ptr != end) throw BenchFailure("the window driver: " + *line);
    return {ms / 1000.0, rows};
}

// The records of a list reply: each object of the report starts with its id, and outside
// strings (where a quote is always escaped) nothing else reads {"id":.
long long records_in(const std::string& reply) {
    long long count = 0;
    for (std::size_t at = reply.find(R"({"id":)"); at != std::string::npos; at = reply.find(R"({"id":)", at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

Expected<std::vector<Figure>, std::string> window_figures(const Dataset& dataset, const Workspace& workspace,
                                                          const WindowTools& tools, int runs) {
    return failures_as_errors([&]() -> Expected<std::vector<Figure>, std::string> {
        std::vector<Figure> figures;
        // A data folder of its own, holding a copy of the base database (the report only reads).
        // (An absolute path: a relative XDG_DATA_HOME is ignored, and the program would use the
        // user's own data folder.)
        const std::filesystem::path home = std::filesystem::absolute(std::filesystem::path(workspace.folder) / "window-home");
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / kAppFolder);
        const std::string db_path = (home / kAppFolder / "larkhollow.db").string();
        std::filesystem::copy_file(dataset.db_path, db_path);

        auto started = LineChild::start({tools.driver_script, tools.program, home.string(), dataset.big_student_id});
        if (!started) return unexpected(started.error());
        LineChild& window = *started;
        auto ready = window.receive();
        if (!ready || *ready != "ready") {
            return unexpected("the window did not start: " + ready.value_or("(no output)"));
        }
        auto opened = CommandClient::open(db_path);
        if (!opened) return unexpected(opened.error().text());
        CommandClient& client = **opened;
        const Json args = {{"studentId", dataset.big_student_id}};

        // One call each first: the page's and the engine's first-time costs are not the figure.
        // Only the reply's size is kept: holding the previous text while the next call runs would
        // measure that call on a heap the program never has.
        std::size_t reply_size = 0;
        auto command_layer = [&] {
            auto answered = client.call("get_dashboard_data", args);
            if (!answered.ok) throw BenchFailure("get_dashboard_data: " + answered.text);
            reply_size = answered.text.size();
            return answered.text;
        };
        const long long rows = page_call(window).rows;
        if (const std::string first = command_layer(); rows != records_in(first)) {
            return unexpected("the window's list has " + std::to_string(rows) + " rows, the reply " +
                              std::to_string(records_in(first)));
        }

        // Alternating, as every figure does; the page's own clock times the window's calls (the
        // driver's round trip to the page is not part of what the user feels).
        std::vector<double> page_times;
        std::vector<double> layer_times;
        for (int run = 0; run < runs; ++run) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((run + turn) % 2 == 0) {
                    page_times.push_back(page_call(window).seconds);
                } else {
                    layer_times.push_back(seconds_of([&] { (void)command_layer(); }));
                }
            }
        }
        const int status = window.finish();
        if (status != 0) return unexpected("the window driver failed with status " + std::to_string(status));
        figures.push_back({"window invoke get_dashboard_data", "the command layer alone, same call",
                           median(page_times), median(layer_times), Unit::seconds, 1.5,
                           "from the page's invoke to its promise resolving with the parsed list of " +
                               std::to_string(rows) + " rows (" + std::to_string(reply_size) +
                               " bytes of JSON text)"});
        return figures;
    });
}

}  // namespace lq::bench
