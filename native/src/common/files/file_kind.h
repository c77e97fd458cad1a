// Whether a file is one the backup may read or replace: a regular file, named in the words the
// backup's error texts use for anything else.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/expected.h"

namespace lq::files {

// Success for a regular file. A folder gives the OS text of EISDIR ("Is a directory (os error
// 21)"), as reading or writing it would; anything else "not a regular file (named pipe)" (or
// socket, character device, block device, special file).
Expected<void, std::string> refuse_unless_regular(mode_t mode);

}  // namespace lq::files
