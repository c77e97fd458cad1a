// The frame every command runs in: extract the arguments in parameter order, look up DbState,
// take its lock, run the body on the connection (store errors become their display texts, rows
// become reply records, all under the lock), release the lock, then write and send the reply.
#pragma once

#include <string>
#include <tuple>
#include <utility>

#include "common/expected.h"
#include "db/error.h"
#include "lib/commands/arguments.h"
#include "lib/commands/db_state.h"
#include "lib/commands/reply_records.h"
#include "lib/commands/reply_text.h"
#include "shell/core/invocation.h"
#include "shell/core/state_registry.h"

namespace lq::app {

// What a command body yields: a reply value or an error text.
template <class T>
using CommandResult = Expected<T, std::string>;

inline constexpr std::string_view kDbStateMissingText = "the database state is not registered";

// A store result with its error turned into the error's display text.
template <class T>
CommandResult<T> with_display_text(db::Result<T> result) {
    if (!result) return unexpected(std::move(result).error().message);
    return std::move(result).value();
}

inline CommandResult<NoValue> with_display_text(db::Result<void> result) {
    if (!result) return unexpected(std::move(result).error().message);
    return NoValue{};
}

// Sends a success value as its JSON text, written straight from the records by the rule of the
// receiver for a text that is not valid UTF-8; a reply that rule refuses is answered with an
// error saying why.
template <class T>
void resolve_with_reply(shell::Responder& responder, const T& value) {
    auto text = reply_text(value, responder.invalid_utf8());
    if (!text) {
        responder.reject(std::string(kUnwritableReplyText) + json::fault_text(text.error()));
        return;
    }
    responder.resolve_text(std::move(*text));
}

// Runs `body(connection)` under the DbState lock and answers the invocation with its value or
// its error text. The reply is encoded only after the lock has been released.
template <class Body>
void answer_under_lock(shell::Invocation& invocation, shell::StateRegistry& states, Body&& body) {
    DbState* state = states.try_get<DbState>();
    if (state == nullptr) {
        invocation.responder.reject(std::string(kDbStateMissingText));
        return;
    }
    auto result = state->with_lock(std::forward<Body>(body));
    if (!result) {
        invocation.responder.reject(std::move(result).error());
        return;
    }
    resolve_with_reply(invocation.responder, *result);
}

// The parameter list of a command, in extraction order.
template <class... Params>
std::tuple<Params...> parameters(Params... params) {
    return std::tuple<Params...>(params...);
}

// The whole frame of a command: extract the arguments of `params` in order (the first refusal
// answers the invocation and nothing else happens), then run `body(connection, arguments...)`
// under the lock and answer with its result.
template <class... Params, class Body>
void run_command(shell::Invocation& invocation, shell::StateRegistry& states,
                 const std::tuple<Params...>& params, Body&& body) {
    const Arguments arguments(invocation.command, invocation.payload);
    auto extracted = std::apply(
        [&](const auto&... param) { return extract_arguments(arguments, param...); }, params);
    if (!extracted) {
        invocation.responder.reject(std::move(extracted).error());
        return;
    }
    auto& values = *extracted;
    answer_under_lock(invocation, states, [&](db::Connection& connection) {
        return std::apply([&](auto&... value) { return body(connection, value...); }, values);
    });
}

// A command without arguments.
template <class Body>
void run_command(shell::Invocation& invocation, shell::StateRegistry& states, Body&& body) {
    run_command(invocation, states, std::tuple<>(), std::forward<Body>(body));
}

}  // namespace lq::app
