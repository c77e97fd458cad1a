/*
 * Calls write() until every byte is out, retrying after EINTR and going on after partial writes;
 * answers 0 or the failing call's errno.
 */
#include "common/files/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace lq::files {

int write_all(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write of zero bytes would loop forever, so it is reported as EIO.
        if (written == 0) return EIO;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace lq::files
