// Operating-system errors as the text the user reads: the system's message, then the number.
#pragma once

#include <string>

namespace lq::files {

// For example "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

}  // namespace lq::files
