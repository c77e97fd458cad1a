// command-host DATABASE: the command layer on standard input and output, one JSON line per call.
// Opens the file as start-up opens larkhollow.db (a failure writes the same stop message and
// ends with a failure status); end of input ends it with status 0.
#include <iostream>
#include <string>

#include "common/memory/freed_memory_reuse.h"
#include "lib/client/command_client.h"
#include "lib/host/command_host_protocol.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: command-host DATABASE\n";
        return 2;
    }
    // The command layer's memory as the program keeps it (a tuning only).
    (void)lq::memory::keep_freed_memory_for_reuse();
    auto client = lq::app::CommandClient::open(argv[1]);
    if (!client) {
        std::cerr << client.error().text() << '\n';
        return 1;
    }
    lq::app::CommandHostSession session(**client);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << session.answer_line(line) << '\n' << std::flush;
    }
    return 0;
}
