// Drives the real command layer without a window: a state registry holding the DbState of one
// database file opened the way start-up opens it, and dispatch_command for every call.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "common/expected.h"
#include "lib/db_state.h"
#include "shell/core/state_registry.h"

namespace lq::bench {

using Json = nlohmann::ordered_json;

class CommandClient {
public:
    // Opens `db_path` with open_database (connection settings and migrations).
    static Expected<std::unique_ptr<CommandClient>, std::string> open(const std::string& db_path);

    // The reply's compact JSON text, as the shell would send it, on success; the error text on
    // failure.
    Expected<std::string, std::string> call(const std::string& command, const Json& args);

    // Runs `body` on the shared connection under the DbState lock.
    template <class Body>
    auto with_connection(Body&& body) {
        return state_->with_lock(std::forward<Body>(body));
    }

private:
    CommandClient() = default;
    shell::StateRegistry states_;
    app::DbState* state_ = nullptr;
};

}  // namespace lq::bench
