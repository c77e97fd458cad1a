#include "common/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "common/files/file_kind.h"
#include "common/files/os_error.h"
#include "common/files/unique_fd.h"
#include "common/text/utf8_check.h"

namespace lq::files {

Expected<void, std::string> read_utf8_file(const std::string& path, text::TextBuffer& content) {
    return read_utf8_file_at(AT_FDCWD, path, content);
}

Expected<void, std::string> read_utf8_file_at(int folder, const std::string& path,
                                              text::TextBuffer& content) {
    content.clear();
    if (path.find('\0') != std::string::npos) return os_failure(EINVAL);
    // Only a regular file is read. Opening anything else can wait without end (a named pipe
    // with nobody writing to it) or have effects of its own (a device), and reading it may
    // never end.
    struct stat named {};
    if (::fstatat(folder, path.c_str(), &named, 0) != 0) return os_failure(errno);
    if (auto regular = refuse_unless_regular(named.st_mode); !regular) {
        return unexpected(std::move(regular).error());
    }
    // O_NONBLOCK: should the path have been swapped for a named pipe since, the open still
    // returns at once, and the check below refuses it.
    UniqueFd fd(::openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return os_failure(errno);
    auto opened = opened_regular_file_status(fd.get());
    if (!opened) return unexpected(std::move(opened).error());

    // Read straight into the buffer, which is never zero-filled first; one byte beyond the
    // known size lets the end show up without growing it. A file too large for the memory left
    // is one that cannot be read, with the system's own words for it.
    try {
        std::size_t capacity = 8192;
        if (opened->st_size > 0) capacity = static_cast<std::size_t>(opened->st_size) + 1;
        content.reserve(capacity);
        for (;;) {
            if (content.size() == content.capacity()) content.reserve(content.capacity() * 2);
            const ssize_t got = ::read(fd.get(), content.data() + content.size(),
                                       content.capacity() - content.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                content.clear();
                return os_failure(errno);
            }
            if (got == 0) break;
            content.set_size(content.size() + static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        content.release();
        return os_failure(ENOMEM);
    }
    if (!text::is_valid_utf8(content.view())) {
        content.clear();
        return unexpected(std::string("stream did not contain valid UTF-8"));
    }
    return {};
}

}  // namespace lq::files
