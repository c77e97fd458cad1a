#include "child_mode.h"

#include <cstdio>
#include <string>

#include "command_client.h"

namespace lq::bench {

bool is_child_mode(int argc, char** argv) { return argc >= 4 && std::string(argv[1]) == "--child"; }

int run_child_mode(int argc, char** argv) {
    std::string command = argv[2];
    auto client = CommandClient::open(argv[3]);
    if (!client) {
        std::fprintf(stderr, "child: %s\n", client.error().c_str());
        return 2;
    }
    Json args = Json::object();
    if (argc >= 5) args["filePath"] = argv[4];
    auto reply = (*client)->call(command, args);
    if (!reply) {
        std::fprintf(stderr, "child: %s failed: %s\n", command.c_str(), reply.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace lq::bench
