#include "common/files/write_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <utility>

#include "common/files/file_kind.h"
#include "common/files/os_error.h"

namespace lq::files {
namespace {

// As many links as the system itself follows for one path before it answers ELOOP.
constexpr int kMaxLinks = 40;

// No regular file can have a name that ends in a slash: the system says why (a folder, a
// missing folder, a file taken for one), as a direct write of `name` would. O_CREAT makes
// nothing for such a name.
Unexpected<std::string> refuse_folder_name(int folder, const std::string& name) {
    UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         0666));
    return os_failure(fd.valid() ? EISDIR : errno);
}

// Opens the folder part of `path` (all before its last slash, or `from` itself when it has
// none), relative to `from` unless it is absolute, and moves the rest into `name`.
Expected<UniqueFd, std::string> open_folder_of(int from, const std::string& path, std::string& name) {
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    UniqueFd fd(::openat(from, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return os_failure(errno);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return fd;
}

Expected<std::string, std::string> read_link(int folder, const std::string& name) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) return os_failure(errno);
    if (static_cast<std::size_t>(length) == text.size()) return os_failure(ENAMETOOLONG);
    if (length == 0) return os_failure(ENOENT);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Opens the regular file that `target` names for writing, without writing to it.
Expected<void, std::string> open_existing(WriteTarget& target, mode_t named_mode) {
    // Anything but a regular file (a device, a named pipe, a socket, a folder) is refused
    // without being opened: opening a device or a pipe can have effects of its own.
    if (auto regular = refuse_unless_regular(named_mode); !regular) {
        return unexpected(std::move(regular).error());
    }
    // O_NONBLOCK: should the name have been swapped for a named pipe since, the open returns at
    // once, and the check below refuses it; O_NOFOLLOW: nor is a link put there since followed.
    UniqueFd file(::openat(target.folder.get(), target.name.c_str(),
                           O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) return os_failure(errno);
    auto opened = opened_regular_file_status(file.get());
    if (!opened) return unexpected(std::move(opened).error());
    target.exists = true;
    target.existing = std::move(file);
    target.existing_mode = opened->st_mode & 07777;
    target.identity = identity_of(*opened);
    return {};
}

}  // namespace

Expected<WriteTarget, std::string> find_write_target(const std::string& path) {
    if (path.empty()) return os_failure(ENOENT);
    if (path.find('\0') != std::string::npos) return os_failure(EINVAL);
    // The system opens no path of PATH_MAX bytes or more as a whole. Such a path could be
    // written here, one folder at a time, but then nothing could open it again by that name
    // (reading the backup back in included), so it is refused as a plain create refuses it.
    if (path.size() >= PATH_MAX) return os_failure(ENAMETOOLONG);
    if (path.back() == '/') return refuse_folder_name(AT_FDCWD, path);

    WriteTarget target;
    auto folder = open_folder_of(AT_FDCWD, path, target.name);
    if (!folder) return unexpected(std::move(folder).error());
    target.folder = std::move(*folder);
    for (int links = 0;; ++links) {
        struct stat named {};
        if (::fstatat(target.folder.get(), target.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return target;  // a new file, made by whoever writes it
            return os_failure(errno);
        }
        if (!S_ISLNK(named.st_mode)) {
            if (auto opened = open_existing(target, named.st_mode); !opened) {
                return unexpected(std::move(opened).error());
            }
            return target;
        }
        // A link, followed from the folder it is in, where its text is read from.
        if (links == kMaxLinks) return os_failure(ELOOP);
        auto text = read_link(target.folder.get(), target.name);
        if (!text) return unexpected(std::move(text).error());
        if (text->back() == '/') return refuse_folder_name(target.folder.get(), target.name);
        std::string name;
        auto next = open_folder_of(target.folder.get(), *text, name);
        if (!next) return unexpected(std::move(next).error());
        target.folder = std::move(*next);
        target.name = std::move(name);
    }
}

}  // namespace lq::files
