// JSON string text as the writer writes it: in quotes, with \" \\ \b \f \n \r \t, every other
// control character as \u00xx (lower-case hex), and everything else (DEL, '/', non-ASCII)
// as it is. Bytes that are not UTF-8 are written as U+FFFD, as nlohmann::json's "replace"
// error handler does.
#pragma once

#include <string_view>

#include "common/text/text_buffer.h"

namespace lq::json {

void append_string(text::TextBuffer& out, std::string_view value);

}  // namespace lq::json
