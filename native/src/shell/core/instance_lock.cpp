#include "shell/core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "common/files/os_error.h"
#include "common/files/write_all.h"

namespace lq::shell {
namespace {

using files::UniqueFd;

constexpr std::size_t kMaxNoteSize = 1024;
constexpr auto kRetryInterval = std::chrono::milliseconds(25);

std::string lock_file_of(const std::filesystem::path& folder) {
    return (folder / kInstanceLockFileName).string();
}

// The lock file, opened for reading and writing (made when missing) where that is allowed, else
// for reading only. Never follows a link; anything but a regular file is not opened at all.
// Close-on-exec: the lock belongs to this process alone, not to the helper processes it starts
// (which might outlive it for a moment). Only its owner may open a lock file this makes.
struct LockFile {
    UniqueFd fd;
    bool writable = false;
    std::string failure;  // why there is none, when there is none
};

LockFile open_lock_file(const std::string& path) {
    constexpr int kFlags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    LockFile file;
    file.fd = UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600));
    file.writable = file.fd.valid();
    if (!file.fd.valid()) {
        file.failure = files::os_message(errno);
        file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | kFlags));
    }
    struct stat info {};
    if (file.fd.valid() && (::fstat(file.fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        file.fd = UniqueFd();
        file.writable = false;
        file.failure = "not a regular file";
    }
    return file;
}

enum class Take { locked, held_elsewhere, impossible };

// One try at an exclusive lock of `fd`; `failure` says why it is impossible.
Take try_lock(const UniqueFd& fd, std::string& failure) {
    if (!fd.valid()) return Take::impossible;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return Take::held_elsewhere;
        failure = files::os_message(errno);
        return Take::impossible;
    }
    return Take::locked;
}

}  // namespace

Expected<InstanceLock, InstanceLock::Refusal> InstanceLock::acquire(
    const std::filesystem::path& folder) {
    return acquire_before(folder, std::chrono::steady_clock::time_point::min());
}

Expected<InstanceLock, InstanceLock::Refusal> InstanceLock::acquire_before(
    const std::filesystem::path& folder, std::chrono::steady_clock::time_point deadline,
    const std::function<bool()>& keep_waiting) {
    const std::string file_path = lock_file_of(folder);
    std::string folder_failure;
    UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
    if (!folder_fd.valid()) folder_failure = files::os_message(errno);
    LockFile file = open_lock_file(file_path);

    // Both stay open while this waits, so the wait shows among the process's open files.
    for (;;) {
        const Take on_folder = try_lock(folder_fd, folder_failure);
        const Take on_file = try_lock(file.fd, file.failure);
        if (on_folder == Take::held_elsewhere || on_file == Take::held_elsewhere) {
            // Let go of the one that was taken, so that the holder's successor can take both.
            if (on_folder == Take::locked) ::flock(folder_fd.get(), LOCK_UN);
            if (on_file == Take::locked) ::flock(file.fd.get(), LOCK_UN);
            if (std::chrono::steady_clock::now() >= deadline || (keep_waiting && !keep_waiting())) {
                return unexpected(Refusal{true, folder.string() + " is locked by another process"});
            }
            std::this_thread::sleep_for(kRetryInterval);
            continue;
        }
        if (on_folder == Take::impossible && on_file == Take::impossible) {
            return unexpected(Refusal{false, "neither the folder " + folder.string() + " (" + folder_failure +
                                                 ") nor " + file_path + " (" + file.failure +
                                                 ") can be locked"});
        }
        if (on_folder == Take::impossible) folder_fd = UniqueFd();
        if (on_file == Take::impossible) file.fd = UniqueFd();
        return InstanceLock(std::move(folder_fd), std::move(file.fd), file.writable && file.fd.valid());
    }
}

std::string InstanceLock::read_note(const std::filesystem::path& folder) {
    // Opened for writing, which changes nothing (no O_CREAT, no O_TRUNC), only to learn that a
    // holder could have written to it.
    UniqueFd fd(::open(lock_file_of(folder).c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    std::string note(kMaxNoteSize, '\0');
    const ssize_t got = ::pread(fd.get(), note.data(), note.size(), 0);
    note.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return note;
}

Expected<void, std::string> InstanceLock::write_note(std::string_view note) {
    if (!file_writable_) return unexpected(std::string("the lock file cannot be written"));
    if (note.size() > kMaxNoteSize) return unexpected(std::string("the note is too long"));
    int failed = 0;
    if (::lseek(file_.get(), 0, SEEK_SET) != 0) {
        failed = errno;
    } else if (const int error_number = files::write_all(file_.get(), note)) {
        failed = error_number;
    } else if (::ftruncate(file_.get(), static_cast<off_t>(note.size())) != 0) {
        failed = errno;
    }
    if (failed == 0) return {};
    // Whatever is left (the earlier note, or part of the new one over it) is cut away. Emptying
    // a file needs no room on the disk, so it works where the write found none.
    std::string cause = files::os_message(failed);
    if (::ftruncate(file_.get(), 0) != 0) cause += "; the earlier note could not be removed: " + files::os_message(errno);
    return unexpected(std::move(cause));
}

}  // namespace lq::shell
