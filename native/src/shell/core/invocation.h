// One command invocation from the page, as the shell hands it to a command handler.
#pragma once

#include <string>

#include "shell/core/payload.h"
#include "shell/core/responder.h"

namespace lq::shell {

struct Invocation {
    std::string command;
    Payload payload;
    Responder responder;
};

}  // namespace lq::shell
