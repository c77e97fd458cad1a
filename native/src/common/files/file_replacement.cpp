#include "common/files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "common/crypto/random_hex.h"
#include "common/files/os_error.h"
#include "common/files/write_all.h"

namespace lq::files {
namespace {

constexpr int kCreateAttempts = 100;
// Keeps ".<name>.XXXXXX" within the usual 255-byte limit of a file name.
constexpr std::size_t kMaxNameInPendingName = 200;
// The new file's name ends in this many characters: random hex digits. Leftovers are recognised
// by the wider kAlphabet, which also covers the names that earlier versions made.
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string random_suffix() { return crypto::random_hex(kSuffixLength / 2); }

// True for the name of a new file made for a target whose new files' names begin with `stem`.
bool is_pending_name(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + kSuffixLength || name.substr(0, stem.size()) != stem) {
        return false;
    }
    return name.substr(stem.size()).find_first_not_of(kAlphabet) == std::string_view::npos;
}

// Removes what replacements of the same target left in `folder` when they were interrupted
// (the process killed between making its new file and moving it into place): this user's
// regular files named `stem` + suffix. Links, folders, other files and other users' files stay.
// Best effort: what cannot be removed is left, and the replacement goes on.
void remove_interrupted_replacements(const std::string& folder, std::string_view stem) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (listing == nullptr) return;
    const int folder_fd = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!is_pending_name(entry->d_name, stem)) continue;
        struct stat info {};
        if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        ::unlinkat(folder_fd, entry->d_name, 0);
    }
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

    const std::string stem = "." + name.substr(0, kMaxNameInPendingName) + ".";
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
    // The content itself is already on the disk. Flushing the folder makes the new name
    // durable too; where that is refused, the worst a crash can bring back is the old file,
    // which is complete, so this step reports nothing.
    UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return {};
}

}  // namespace lq::files
