#include "common/files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

#include "common/crypto/random_hex.h"
#include "common/files/file_identity.h"
#include "common/files/os_error.h"
#include "common/files/text_file.h"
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

// Removes what replacements of the same target left in `folder` when they were interrupted
// (the process killed between making its new file and moving it into place): this user's
// regular files named `stem` + suffix that nobody holds locked. A replacement holds its new file
// locked from its creation until it is moved into place, so the file of one that is still
// running (in another program, for another data folder) stays. Links, folders, other files and
// other users' files stay too. Best effort: what cannot be removed is left (a folder that may
// not be listed is not looked at), and the replacement goes on.
void remove_interrupted_replacements(int folder, std::string_view stem) {
    UniqueFd listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid()) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listed.get()), ::closedir);
    if (listing == nullptr) return;
    listed.release();  // closed with the listing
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
        if (::fstat(file.get(), &opened) != 0 || identity_of(opened) != identity_of(named)) continue;
        ::unlinkat(folder_fd, entry->d_name, 0);
    }
}

// Takes the lock that keeps other replacements' clean-up away from a new file, and checks that
// the file was not removed by one of them just before. False when the file is lost that way (or
// another clean-up holds it and is about to remove it): the caller makes another. Where the file
// system has no such locks, the file goes unlocked; no clean-up can lock it there either, so none
// removes it.
bool lock_new_file(int fd, int folder, const std::string& name) {
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return errno != EWOULDBLOCK;
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           identity_of(opened) == identity_of(named);
}

Unexpected<std::string> os_failure(int error_number) {
    return unexpected(os_error_text(error_number));
}

// A folder's refusal of a new file, or of moving one over another's, for want of permission:
// the one case in which the target is written in place.
bool is_permission_refusal(int error_number) { return error_number == EACCES || error_number == EPERM; }

// Flushes `file` to the disk and closes it.
Expected<void, std::string> sync_and_close(UniqueFd& file) {
    if (::fsync(file.get()) != 0) return os_failure(errno);
    if (const int error_number = file.close_now()) return os_failure(error_number);
    return {};
}

}  // namespace

Expected<FileReplacement, std::string> FileReplacement::begin(const std::string& path) {
    auto target = find_write_target(path);
    if (!target) return unexpected(std::move(target).error());
    return begin(std::move(*target));
}

Expected<FileReplacement, std::string> FileReplacement::begin(WriteTarget target) {
    const int folder = target.folder.get();
    const std::string stem = "." + target.name.substr(0, kMaxNameInPendingName) + std::string(kMarker);
    remove_interrupted_replacements(folder, stem);

    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string candidate = stem + random_suffix();
        // Mode 0666 lets the umask (and any default ACL) decide, as for any new file.
        UniqueFd fd(::openat(folder, candidate.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.valid()) {
            if (errno == EEXIST || errno == EINTR) continue;
            if (is_permission_refusal(errno) && target.exists) return FileReplacement(std::move(target));
            return os_failure(errno);
        }
        if (!lock_new_file(fd.get(), folder, candidate)) continue;
        // The lock lasts as long as one descriptor of the file is open: this one is kept until
        // the file has been moved into place or removed.
        UniqueFd lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!lock.valid()) {
            const int error_number = errno;
            ::unlinkat(folder, candidate.c_str(), 0);
            return os_failure(error_number);
        }
        const bool exists = target.exists;
        const mode_t existing_mode = target.existing_mode;
        FileReplacement replacement(std::move(target), std::move(fd), std::move(lock), std::move(candidate));
        // Replacing an existing file keeps its permission bits, as overwriting it would.
        if (exists && ::fchmod(replacement.fd_.get(), existing_mode) != 0) return os_failure(errno);
        return replacement;
    }
    return os_failure(EEXIST);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::move(other.fd_)),
      lock_(std::move(other.lock_)),
      pending_name_(std::exchange(other.pending_name_, std::string())),
      in_place_(other.in_place_) {}

FileReplacement::~FileReplacement() {
    fd_.close_now();
    if (!pending_name_.empty()) ::unlinkat(target_.folder.get(), pending_name_.c_str(), 0);
    lock_.close_now();
}

Expected<void, std::string> FileReplacement::write_and_sync(std::string_view content) {
    UniqueFd& file = in_place_ ? target_.existing : fd_;
    if (!file.valid()) return os_failure(EBADF);
    if (in_place_ && ::ftruncate(file.get(), 0) != 0) return os_failure(errno);
    if (const int error_number = write_all(file.get(), content)) return os_failure(error_number);
    return sync_and_close(file);
}

Expected<void, std::string> FileReplacement::read_back(text::TextBuffer& content) const {
    const std::string& name = in_place_ ? target_.name : pending_name_;
    if (name.empty()) {
        content.clear();
        return os_failure(ENOENT);
    }
    return read_utf8_file_at(target_.folder.get(), name, content);
}

Expected<void, std::string> FileReplacement::copy_into_target() {
    UniqueFd from(::openat(target_.folder.get(), pending_name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid()) return os_failure(errno);
    UniqueFd& to = target_.existing;
    if (!to.valid()) return os_failure(EBADF);
    if (::ftruncate(to.get(), 0) != 0) return os_failure(errno);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (got == 0) break;
        if (const int error_number = write_all(to.get(), std::string_view(buffer, static_cast<std::size_t>(got)))) {
            return os_failure(error_number);
        }
    }
    return sync_and_close(to);
}

Expected<Placement, std::string> FileReplacement::commit() {
    if (in_place_) return Placement::written_in_place;
    if (pending_name_.empty()) return os_failure(ENOENT);
    if (const int error_number = fd_.close_now()) return os_failure(error_number);
    const int folder = target_.folder.get();
    if (::renameat(folder, pending_name_.c_str(), folder, target_.name.c_str()) != 0) {
        const int error_number = errno;
        if (!is_permission_refusal(error_number) || !target_.exists) return os_failure(error_number);
        // Another user's file in a folder with the sticky bit: only its owner may replace it,
        // but it may be written. The new file is removed once its content is in the target.
        if (auto copied = copy_into_target(); !copied) return unexpected(std::move(copied).error());
        ::unlinkat(folder, pending_name_.c_str(), 0);
        pending_name_.clear();
        lock_.close_now();
        in_place_ = true;
        return Placement::copied_in_place;
    }
    pending_name_.clear();
    lock_.close_now();
    // The content itself is already on the disk. Flushing the folder makes the new name
    // durable too; where that is refused, the worst a crash can bring back is the old file,
    // which is complete, so this step reports nothing.
    UniqueFd flushed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (flushed.valid()) ::fsync(flushed.get());
    return Placement::moved;
}

}  // namespace lq::files
