#include "lib/commands/dispatch.h"

#include <exception>
#include <string>

#include "lib/commands/command_table.h"

namespace lq::app {

Handled dispatch_command(shell::Invocation& invocation, shell::StateRegistry& states) {
    const commands::Handler handler = find_command(invocation.command);
    if (handler == nullptr) return Handled::no;
    // Nothing a command throws goes past this point: the invocation is answered (once; a later
    // answer is ignored by the responder) and the program goes on. An exception that left a body
    // while it held the DbState lock has poisoned the lock.
    try {
        handler(invocation, states);
    } catch (const std::exception& error) {
        invocation.responder.reject("command " + invocation.command + " failed: " + error.what());
    } catch (...) {
        invocation.responder.reject("command " + invocation.command + " failed");
    }
    return Handled::yes;
}

}  // namespace lq::app
