// Whether a file is one the backup may read or replace: a regular file, named in the words the
// backup's error texts use for anything else.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "common/expected.h"

namespace lq::files {

// Success for a regular file. A folder gives the OS text of EISDIR ("Is a directory (os error
// 21)"), as reading or writing it would; anything else "not a regular file (named pipe)" (or
// socket, character device, block device, special file).
Expected<void, std::string> refuse_unless_regular(mode_t mode);

// The status of `fd`, a file opened with O_NONBLOCK (so that a named pipe put where a regular file
// was found opens at once instead of waiting for a writer): refused as refuse_unless_regular
// refuses anything but a regular file, then made to block again.
Expected<struct stat, std::string> opened_regular_file_status(int fd);

}  // namespace lq::files
