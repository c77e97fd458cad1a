#include "common/files/file_kind.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/files/os_error.h"

namespace lq::files {

Expected<void, std::string> refuse_unless_regular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return os_failure(EISDIR);
    const char* kind = S_ISFIFO(mode)  ? "named pipe"
                       : S_ISSOCK(mode) ? "socket"
                       : S_ISCHR(mode)  ? "character device"
                       : S_ISBLK(mode)  ? "block device"
                                        : "special file";
    return unexpected("not a regular file (" + std::string(kind) + ")");
}

}  // namespace lq::files
