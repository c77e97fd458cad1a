// Writing a whole text to a file descriptor.
#pragma once

#include <string_view>

namespace lq::files {

// Writes every byte of `bytes` to `fd`, going on after a partial write or an interrupted call.
// Answers 0, or the errno of the write that failed (EIO for a write that wrote nothing).
int write_all(int fd, std::string_view bytes);

}  // namespace lq::files
