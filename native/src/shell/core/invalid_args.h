// The refusal of one argument of a command, the same words for the application's commands and
// the built-in extensions': "invalid args `KEY` for command `NAME`: DETAIL".
#pragma once

#include <string>
#include <string_view>

namespace lq::shell {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail);

}  // namespace lq::shell
