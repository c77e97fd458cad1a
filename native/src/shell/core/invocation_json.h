// Reading the JSON text of an invocation: the page's messages to the window and the command
// host's request lines. A text that opens more than json::kNestingLimit arrays and objects
// inside one another is refused before it is parsed, so that no input, of any size, reaches code
// that walks a value recursively (copying, comparing, writing).
#pragma once

#include <cstddef>
#include <string_view>

#include "common/expected.h"
#include "json/limits.h"
#include "shell/core/invocation.h"

namespace lq::shell {

enum class InvocationJsonError {
    not_json,  // not one well-formed JSON value
    too_deep,  // arrays and objects nest deeper than json::kNestingLimit
};

// True when, outside strings, more than `limit` arrays and objects are open at some point.
bool nests_deeper_than(std::string_view text, std::size_t limit);

Expected<Json, InvocationJsonError> parse_invocation_json(std::string_view text);

}  // namespace lq::shell
