// command-host DATABASE: the command layer on standard input and output, one JSON line per call.
// Opens the file as start-up opens larkhollow.db (a failure writes the same stop message and
// ends with a failure status); end of input ends it with status 0.
#include <iostream>
#include <memory>
#include <string>

#include "lib/command_host_protocol.h"
#include "lib/db_state.h"
#include "lib/open_database.h"
#include "shell/core/permissions.h"
#include "shell/core/router.h"
#include "shell/core/state_registry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: command-host DATABASE\n";
        return 2;
    }
    auto connection = lq::app::open_database(argv[1]);
    if (!connection) {
        std::cerr << connection.error().text() << '\n';
        return 1;
    }

    lq::shell::StateRegistry states;
    states.manage(std::make_unique<lq::app::DbState>(std::move(connection).value()));
    lq::shell::Router router(lq::shell::resolved_permission_list(), states);
    lq::app::wire_command_host_router(router);
    lq::app::CommandHostSession session(router);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << session.answer_line(line) << '\n' << std::flush;
    }
    return 0;
}
