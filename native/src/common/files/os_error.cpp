#include "common/files/os_error.h"

#include <string.h>

namespace lq::files {

std::string os_message(int error_number) {
    char buffer[256];
    // GNU strerror_r: returns the message, which may or may not live in `buffer`.
    return strerror_r(error_number, buffer, sizeof buffer);
}

std::string os_error_text(int error_number) {
    return os_message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace lq::files
