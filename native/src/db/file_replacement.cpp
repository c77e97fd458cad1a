#include "db/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "db/os_error.h"

namespace lq::db {
namespace {

constexpr int kCreateAttempts = 100;
// Keeps ".<name>.XXXXXX" within the usual 255-byte limit of a file name.
constexpr std::size_t kMaxNameInPendingName = 200;

std::string random_suffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // The name only has to be unlikely to exist; O_EXCL makes it safe either way.
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                            (static_cast<std::uint64_t>(::getpid()) << 32);
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = (mix >> 8) | (mix << 56);
        }
    }
    std::string suffix;
    for (unsigned char b : bytes) suffix += kAlphabet[b % (sizeof kAlphabet - 1)];
    return suffix;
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

    // An existing file must be writable, as overwriting it in place would require; a link is
    // followed so that the file it points to is the one replaced.
    std::string target = path;
    bool exists = false;
    mode_t existing_mode = 0;
    {
        UniqueFd probe(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (probe.valid()) {
            struct stat info {};
            if (::fstat(probe.get(), &info) == 0) {
                exists = true;
                existing_mode = info.st_mode & 07777;
            }
            if (char* real = ::realpath(path.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
        } else if (errno != ENOENT) {
            return os_failure(errno);
        }
    }

    const std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string candidate =
            prefix + "." + name.substr(0, kMaxNameInPendingName) + "." + random_suffix();
        // Mode 0666 lets the umask (and any default ACL) decide, as for any new file.
        UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0666));
        if (!fd.valid()) {
            if (errno == EEXIST || errno == EINTR) continue;
            return os_failure(errno);
        }
        FileReplacement replacement(std::move(fd), std::move(candidate), std::move(target),
                                    std::move(folder));
        // Replacing an existing file keeps its permission bits, as overwriting it would.
        if (exists && ::fchmod(replacement.fd_.get(), existing_mode) != 0) return os_failure(errno);
        return replacement;
    }
    return os_failure(EEXIST);
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::move(other.fd_)),
      pending_path_(std::exchange(other.pending_path_, std::string())),
      target_path_(std::move(other.target_path_)),
      folder_(std::move(other.folder_)) {}

FileReplacement::~FileReplacement() {
    fd_.close_now();
    if (!pending_path_.empty()) ::unlink(pending_path_.c_str());
}

Expected<void, std::string> FileReplacement::write_and_sync(std::string_view content) {
    if (!fd_.valid()) return os_failure(EBADF);
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_.get(), data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (written == 0) return os_failure(EIO);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd_.get()) != 0) return os_failure(errno);
    if (const int error_number = fd_.close_now()) return os_failure(error_number);
    return {};
}

Expected<void, std::string> FileReplacement::commit() {
    if (pending_path_.empty()) return os_failure(ENOENT);
    if (const int error_number = fd_.close_now()) return os_failure(error_number);
    if (::rename(pending_path_.c_str(), target_path_.c_str()) != 0) return os_failure(errno);
    pending_path_.clear();
    // The content itself is already on the disk. Flushing the folder makes the new name
    // durable too; where that is refused, the worst a crash can bring back is the old file,
    // which is complete, so this step reports nothing.
    UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return {};
}

}  // namespace lq::db
