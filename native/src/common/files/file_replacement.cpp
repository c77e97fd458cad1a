#include "common/files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "common/crypto/random_hex.h"
#include "common/files/file_kind.h"
#include "common/files/os_error.h"
#include "common/files/write_all.h"

namespace lq::files {
namespace {

constexpr int kCreateAttempts = 100;
// Keeps the new file's name within the usual 255-byte limit of a file name.
constexpr std::size_t kMaxNameInPendingName = 200;
// The new file is named "." + the target's name + kMarker + kSuffixBytes random bytes as
// lower-case hex digits (".report.json.larkhollow-export-3fa91c07"): a name that nobody gives a
// file of their own by chance, so that the clean-up below removes only files this program made.
constexpr std::string_view kMarker = ".larkhollow-export-";
constexpr std::size_t kSuffixBytes = 4;
constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string random_suffix() { return crypto::random_hex(kSuffixBytes); }

// True for the name of a new file made for a target whose new files' names begin with `stem`.
bool is_pending_name(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + 2 * kSuffixBytes || name.substr(0, stem.size()) != stem) {
        return false;
    }
    return name.substr(stem.size()).find_first_not_of(kHexDigits) == std::string_view::npos;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes what replacements of the same target left in `folder` when they were interrupted
// (the process killed between making its new file and moving it into place): this user's
// regular files named `stem` + suffix that nobody holds locked. A replacement holds its new file
// locked from its creation until it is moved into place, so the file of one that is still
// running (in another program, for another data folder) stays. Links, folders, other files and
// other users' files stay too. Best effort: what cannot be removed is left, and the replacement
// goes on.
void remove_interrupted_replacements(const std::string& folder, std::string_view stem) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (listing == nullptr) return;
    const int folder_fd = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!is_pending_name(entry->d_name, stem)) continue;
        struct stat named {};
        if (::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) continue;
        UniqueFd file(::openat(folder_fd, entry->d_name,
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || !same_file(opened, named)) continue;
        ::unlinkat(folder_fd, entry->d_name, 0);
    }
}

// Takes the lock that keeps other replacements' clean-up away from a new file, and checks that
// the file was not removed by one of them just before. False when the file is lost that way (or
// another clean-up holds it and is about to remove it): the caller makes another. Where the file
// system has no such locks, the file goes unlocked; no clean-up can lock it there either, so none
// removes it.
bool lock_new_file(int fd, const std::string& path) {
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return errno != EWOULDBLOCK;
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && same_file(opened, named);
}

Unexpected<std::string> os_failure(int error_number) {
    return unexpected(os_error_text(error_number));
}

}  // namespace

Expected<FileReplacement, std::string> FileReplacement::begin(const std::string& path) {
    if (path.empty()) return os_failure(ENOENT);
    if (path.find('\0') != std::string::npos) return os_failure(EINVAL);
    if (path.back() == '/') {
        // No file can have such a name; let the system say why, as a direct write would.
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
        return os_failure(fd.valid() ? EISDIR : errno);
    }

    // Only a regular file is replaced. Anything else (a device, a named pipe, a socket, a folder)
    // is refused before anything is written, and never opened: opening a device or a pipe can
    // have effects of its own, and moving a new file over it would destroy it. A link is
    // followed, so that the file it points to is the one checked and replaced.
    std::string target = path;
    bool exists = false;
    mode_t existing_mode = 0;
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0) {
        if (auto regular = refuse_unless_regular(named.st_mode); !regular) {
            return unexpected(std::move(regular).error());
        }
        // It must be writable, as overwriting it in place would require. O_NONBLOCK: should the
        // path have been swapped for a named pipe since, the open returns at once, and the check
        // below refuses it.
        UniqueFd probe(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!probe.valid()) return os_failure(errno);
        struct stat opened {};
        if (::fstat(probe.get(), &opened) != 0) return os_failure(errno);
        if (auto regular = refuse_unless_regular(opened.st_mode); !regular) {
            return unexpected(std::move(regular).error());
        }
        exists = true;
        existing_mode = opened.st_mode & 07777;
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        return os_failure(errno);
    }

    const std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    const std::string stem = "." + name.substr(0, kMaxNameInPendingName) + std::string(kMarker);
    remove_interrupted_replacements(folder, stem);

    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string candidate = prefix + stem + random_suffix();
        // Mode 0666 lets the umask (and any default ACL) decide, as for any new file.
        UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0666));
        if (!fd.valid()) {
            if (errno == EEXIST || errno == EINTR) continue;
            return os_failure(errno);
        }
        if (!lock_new_file(fd.get(), candidate)) continue;
        // The lock lasts as long as one descriptor of the file is open: this one is kept until
        // the file has been moved into place or removed.
        UniqueFd lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!lock.valid()) {
            const int error_number = errno;
            ::unlink(candidate.c_str());
            return os_failure(error_number);
        }
        FileReplacement replacement(std::move(fd), std::move(lock), std::move(candidate),
                                    std::move(target), std::move(folder));
        // Replacing an existing file keeps its permission bits, as overwriting it would.
        if (exists && ::fchmod(replacement.fd_.get(), existing_mode) != 0) return os_failure(errno);
        return replacement;
    }
    return os_failure(EEXIST);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::move(other.fd_)),
      lock_(std::move(other.lock_)),
      pending_path_(std::exchange(other.pending_path_, std::string())),
      target_path_(std::move(other.target_path_)),
      folder_(std::move(other.folder_)) {}

FileReplacement::~FileReplacement() {
    fd_.close_now();
    if (!pending_path_.empty()) ::unlink(pending_path_.c_str());
    lock_.close_now();
}

Expected<void, std::string> FileReplacement::write_and_sync(std::string_view content) {
    if (!fd_.valid()) return os_failure(EBADF);
    if (const int error_number = write_all(fd_.get(), content)) return os_failure(error_number);
    if (::fsync(fd_.get()) != 0) return os_failure(errno);
    if (const int error_number = fd_.close_now()) return os_failure(error_number);
    return {};
}

Expected<void, std::string> FileReplacement::commit() {
    if (pending_path_.empty()) return os_failure(ENOENT);
    if (const int error_number = fd_.close_now()) return os_failure(error_number);
    if (::rename(pending_path_.c_str(), target_path_.c_str()) != 0) return os_failure(errno);
    pending_path_.clear();
    lock_.close_now();
    // The content itself is already on the disk. Flushing the folder makes the new name
    // durable too; where that is refused, the worst a crash can bring back is the old file,
    // which is complete, so this step reports nothing.
    UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return {};
}

}  // namespace lq::files
