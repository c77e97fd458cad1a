// Operating-system errors as the text the user reads: the system's message, then the number.
#pragma once

#include <string>

#include "common/expected.h"

namespace lq::files {

// The system's message alone, for example "No such file or directory".
std::string os_message(int error_number);

// For example "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// The same text as the failure of an Expected<..., std::string>.
inline Unexpected<std::string> os_failure(int error_number) { return unexpected(os_error_text(error_number)); }

}  // namespace lq::files
