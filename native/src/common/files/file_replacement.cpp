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

using Step = ReplacementFailure::Step;

constexpr int kCreateAttempts = 100;
// Keeps the new file's name within the usual 255-byte limit of a file name.
constexpr std::size_t kMaxNameInNewName = 200;
constexpr std::string_view kMarker = ".larkhollow-export-";
constexpr std::size_t kSuffixBytes = 4;
constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string random_suffix() { return crypto::random_hex(kSuffixBytes); }

Unexpected<ReplacementFailure> failure(Step step, std::string text) {
    return unexpected(ReplacementFailure{step, std::move(text)});
}

Unexpected<ReplacementFailure> os_failure_at(Step step, int error_number) {
    return failure(step, os_error_text(error_number));
}

// Removes what replacements left in `folder` when they were interrupted (the process killed
// between making its new file and moving it into place), whatever target they were made for:
// this user's regular files with a new file's name that nobody holds locked. A replacement
// holds its new file locked from its creation until it is moved into place, so the file of one
// that is still running (in another program, for another data folder) stays. Links, folders,
// other files and other users' files stay too. Best effort: what cannot be removed is left (a
// folder that may not be listed is not looked at), and the replacement goes on.
void remove_interrupted_replacements(int folder) {
    UniqueFd listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid()) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listed.get()), ::closedir);
    if (listing == nullptr) return;
    listed.release();  // closed with the listing
    const int folder_fd = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!is_new_file_name(entry->d_name)) continue;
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

// A folder's refusal of a new file, or of moving one over another's, for want of permission:
// the one case in which the target is written in place.
bool is_permission_refusal(int error_number) { return error_number == EACCES || error_number == EPERM; }

// Flushes `file` to the disk and closes it; the errno of the step that failed, or 0.
int sync_and_close(UniqueFd& file) {
    if (::fsync(file.get()) != 0) return errno;
    return file.close_now();
}

// Reads `name` in `folder` back into `content` and checks it; then gives the memory back.
Expected<void, ReplacementFailure> read_back_and_check(int folder, const std::string& name,
                                                       text::TextBuffer& content, const ContentCheck& check) {
    auto read = read_utf8_file_at(folder, name, content);
    if (!read) {
        content.release();
        return failure(Step::read_back, std::move(read).error());
    }
    auto checked = check(content.view());
    content.release();
    if (!checked) return failure(Step::check, std::move(checked).error());
    return {};
}

}  // namespace

bool is_new_file_name(std::string_view name) {
    // "." + at least one byte of the target's name + the marker + the digits.
    if (name.size() < 2 + kMarker.size() + 2 * kSuffixBytes || name.front() != '.') return false;
    const std::string_view digits = name.substr(name.size() - 2 * kSuffixBytes);
    const std::string_view marker = name.substr(name.size() - 2 * kSuffixBytes - kMarker.size(), kMarker.size());
    return marker == kMarker && digits.find_first_not_of(kHexDigits) == std::string_view::npos;
}

Expected<FileReplacement, std::string> begin_replacement(const std::string& path) {
    auto target = find_write_target(path);
    if (!target) return unexpected(std::move(target).error());
    return begin_replacement(std::move(*target));
}

Expected<FileReplacement, std::string> begin_replacement(WriteTarget target) {
    const int folder = target.folder.get();
    remove_interrupted_replacements(folder);

    const std::string stem = "." + target.name.substr(0, kMaxNameInNewName) + std::string(kMarker);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string candidate = stem + random_suffix();
        // Mode 0666 lets the umask (and any default ACL) decide, as for any new file.
        UniqueFd fd(::openat(folder, candidate.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.valid()) {
            if (errno == EEXIST || errno == EINTR) continue;
            if (is_permission_refusal(errno) && target.exists) {
                return FileReplacement(ReplacementInPlace(std::move(target)));
            }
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
        ReplacementByNewFile replacement(std::move(target), std::move(fd), std::move(lock), std::move(candidate));
        // Replacing an existing file keeps its permission bits, as overwriting it would.
        if (exists && ::fchmod(replacement.fd_.get(), existing_mode) != 0) return os_failure(errno);
        return FileReplacement(std::move(replacement));
    }
    return os_failure(EEXIST);
}

Expected<void, ReplacementFailure> place(FileReplacement& replacement, text::TextBuffer& content,
                                         const ContentCheck& check) {
    return std::visit([&](auto& way) { return way.place(content, check); }, replacement);
}

ReplacementByNewFile::ReplacementByNewFile(ReplacementByNewFile&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::move(other.fd_)),
      lock_(std::move(other.lock_)),
      name_(std::exchange(other.name_, std::string())) {}

ReplacementByNewFile::~ReplacementByNewFile() {
    fd_.close_now();
    if (!name_.empty()) ::unlinkat(target_.folder.get(), name_.c_str(), 0);
    lock_.close_now();
}

Expected<void, ReplacementFailure> ReplacementByNewFile::place(text::TextBuffer& content,
                                                               const ContentCheck& check) {
    if (!fd_.valid() || name_.empty()) return os_failure_at(Step::write, EBADF);
    if (const int error_number = write_all(fd_.get(), content.view())) {
        return os_failure_at(Step::write, error_number);
    }
    if (const int error_number = sync_and_close(fd_)) return os_failure_at(Step::write, error_number);
    const int folder = target_.folder.get();
    if (auto checked = read_back_and_check(folder, name_, content, check); !checked) return checked;

    if (::renameat(folder, name_.c_str(), folder, target_.name.c_str()) != 0) {
        const int error_number = errno;
        if (!is_permission_refusal(error_number) || !target_.exists) {
            return os_failure_at(Step::place, error_number);
        }
        // Another user's file in a folder with the sticky bit: only its owner may replace it,
        // but it may be written.
        return copy_into_target(content, check);
    }
    name_.clear();
    lock_.close_now();
    // The content itself is already on the disk. Flushing the folder makes the new name
    // durable too; where that is refused, the worst a crash can bring back is the old file,
    // which is complete, so this step reports nothing.
    UniqueFd flushed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (flushed.valid()) ::fsync(flushed.get());
    return {};
}

Expected<void, ReplacementFailure> ReplacementByNewFile::copy_into_target(text::TextBuffer& content,
                                                                          const ContentCheck& check) {
    const int folder = target_.folder.get();
    {
        UniqueFd from(::openat(folder, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!from.valid()) return os_failure_at(Step::place, errno);
        UniqueFd& to = target_.existing;
        if (!to.valid()) return os_failure_at(Step::place, EBADF);
        if (::ftruncate(to.get(), 0) != 0) return os_failure_at(Step::place, errno);
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(from.get(), buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) continue;
                return os_failure_at(Step::place, errno);
            }
            if (got == 0) break;
            const std::string_view bytes(buffer, static_cast<std::size_t>(got));
            if (const int error_number = write_all(to.get(), bytes)) return os_failure_at(Step::place, error_number);
        }
        if (const int error_number = sync_and_close(to)) return os_failure_at(Step::place, error_number);
    }
    // The new file is removed once its content is in the target; the target is then what is
    // checked.
    ::unlinkat(folder, name_.c_str(), 0);
    name_.clear();
    lock_.close_now();
    return read_back_and_check(folder, target_.name, content, check);
}

Expected<void, ReplacementFailure> ReplacementInPlace::place(text::TextBuffer& content,
                                                             const ContentCheck& check) {
    UniqueFd& file = target_.existing;
    if (!file.valid()) return os_failure_at(Step::write, EBADF);
    if (::ftruncate(file.get(), 0) != 0) return os_failure_at(Step::write, errno);
    if (const int error_number = write_all(file.get(), content.view())) {
        return os_failure_at(Step::write, error_number);
    }
    if (const int error_number = sync_and_close(file)) return os_failure_at(Step::write, error_number);
    return read_back_and_check(target_.folder.get(), target_.name, content, check);
}

}  // namespace lq::files
