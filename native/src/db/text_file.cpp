/*
 * Reads a whole file into a string and accepts it only if it is valid UTF-8. Each failure is
 * answered as text: the errno text of open or read, EINVAL's text for a path with a NUL, or a
 * fixed message for bad UTF-8.
 */
#include "db/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "db/os_error.h"
#include "db/unique_fd.h"
#include "db/utf8_check.h"

namespace lq::db {

Expected<std::string, std::string> read_utf8_file(const std::string& path) {
    // A path with an embedded NUL would be cut short by c_str(), so it is refused before open.
    if (path.find('\0') != std::string::npos) return unexpected(os_error_text(EINVAL));
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return unexpected(os_error_text(errno));

    // Read straight into the result; one byte beyond the known size lets the end show up
    // without growing the buffer.
    std::size_t capacity = 8192;
    struct stat info {};
    // Example: a 100-byte regular file gets a 101-byte buffer. The first read fills 100 bytes, and
    // the next returns 0 without a resize. Pipes and empty files start at 8192 bytes and double
    // whenever full.
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        capacity = static_cast<std::size_t>(info.st_size) + 1;
    }
    std::string content(capacity, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) content.resize(content.size() * 2);
        const ssize_t got = ::read(fd.get(), content.data() + used, content.size() - used);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than failing the whole file.
            if (errno == EINTR) continue;
            return unexpected(os_error_text(errno));
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    content.resize(used);
    if (!is_valid_utf8(content)) return unexpected(std::string("stream did not contain valid UTF-8"));
    return content;
}

}  // namespace lq::db
