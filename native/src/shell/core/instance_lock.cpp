#include "shell/core/instance_lock.h"

#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace lq::shell {
namespace {

constexpr std::size_t kMaxNoteSize = 1024;
constexpr auto kRetryInterval = std::chrono::milliseconds(25);

std::string error_text(int error_number) {
    char buffer[256];
    return strerror_r(error_number, buffer, sizeof buffer);  // GNU: returns the message
}

std::string lock_file_of(const std::filesystem::path& folder) {
    return (folder / kInstanceLockFileName).string();
}

}  // namespace

Expected<InstanceLock, InstanceLock::Refusal> InstanceLock::acquire(
    const std::filesystem::path& folder) {
    return acquire_before(folder, std::chrono::steady_clock::time_point::min());
}

Expected<InstanceLock, InstanceLock::Refusal> InstanceLock::acquire_before(
    const std::filesystem::path& folder, std::chrono::steady_clock::time_point deadline) {
    const std::string path = lock_file_of(folder);
    // Close-on-exec: the lock belongs to this process alone, not to the helper processes it
    // starts (which might outlive it for a moment). Only its owner may open it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                          0600);
    if (fd < 0) return unexpected(Refusal{false, path + ": " + error_text(errno)});
    InstanceLock lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return unexpected(Refusal{false, path + ": " + error_text(errno)});
    if (!S_ISREG(info.st_mode)) return unexpected(Refusal{false, path + ": not a regular file"});
    // The file stays open while this waits, so the wait shows among the process's open files.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return unexpected(Refusal{false, path + ": " + error_text(errno)});
        if (std::chrono::steady_clock::now() >= deadline) {
            return unexpected(Refusal{true, path + " is locked by another process"});
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
    return lock;
}

std::string InstanceLock::read_note(const std::filesystem::path& folder) {
    const int fd = ::open(lock_file_of(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string note(kMaxNoteSize, '\0');
    const ssize_t got = ::pread(fd, note.data(), note.size(), 0);
    ::close(fd);
    note.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return note;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::write_note(std::string_view note) {
    if (fd_ < 0 || note.size() > kMaxNoteSize) return false;
    if (::ftruncate(fd_, 0) != 0) return false;
    std::size_t written = 0;
    while (written < note.size()) {
        const ssize_t n = ::pwrite(fd_, note.data() + written, note.size() - written,
                                   static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace lq::shell
