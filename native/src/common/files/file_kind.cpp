/*
 * Accepts a regular file's mode or names the kind it refuses, and checks an opened descriptor the
 * same way before clearing its O_NONBLOCK flag.
 */
#include "common/files/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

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

Expected<struct stat, std::string> opened_regular_file_status(int fd) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return os_failure(errno);
    // The refusal's text is passed on unchanged, moved from the Expected<void> into the
    // Expected<struct stat>.
    if (auto regular = refuse_unless_regular(opened.st_mode); !regular) return unexpected(std::move(regular).error());
    const int flags = ::fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared and the other flags are kept; a failure of either fcntl call
    // reports its errno.
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return os_failure(errno);
    return opened;
}

}  // namespace lq::files
