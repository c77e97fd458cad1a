/*
 * Builds the refusal text by appending key, command and detail between fixed words; none of them
 * is quoted or escaped.
 */
#include "shell/core/invalid_args.h"

namespace lq::shell {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail) {
    std::string text = "invalid args `";
    text.append(key);
    text += "` for command `";
    text.append(command);
    text += "`: ";
    text.append(detail);
    return text;
}

}  // namespace lq::shell
