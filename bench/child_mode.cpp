/*
 * Child side of the peak-memory figures: runs one command on one database, then writes its own
 * peak resident memory to the descriptor number given last on the command line.
 */
#include "child_mode.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/client/command_client.h"
#include "peak_memory.h"

namespace lq::bench {

using app::CommandClient;
using Json = shell::Json;

// Six arguments: program, --child, command, database, JSON arguments, descriptor.
bool is_child_mode(int argc, char** argv) { return argc == 6 && std::string(argv[1]) == "--child"; }

int run_child_mode(int argc, char** argv) {
    std::string command = argv[2];
    const int report_fd = std::atoi(argv[argc - 1]);
    auto client = CommandClient::open(argv[3]);
    if (!client) {
        std::fprintf(stderr, "child: %s\n", client.error().text().c_str());
        return 2;
    }
    // Parsed without exceptions: bad text yields a value that is not an object, and the child ends
    // with status 2.
    Json args = Json::parse(argv[4], nullptr, false);
    if (!args.is_object()) {
        std::fprintf(stderr, "child: the arguments are not a JSON object\n");
        return 2;
    }
    const auto reply = (*client)->call(command, args);
    if (!reply.ok) {
        std::fprintf(stderr, "child: %s failed: %s\n", command.c_str(), reply.text.c_str());
        return 1;
    }
    std::string peak = std::to_string(own_peak_rss());
    // Status 3 when the decimal text is not written in full.
    return write(report_fd, peak.data(), peak.size()) == static_cast<ssize_t>(peak.size()) ? 0 : 3;
}

}  // namespace lq::bench
