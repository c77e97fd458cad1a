// Folders nested deeper than any full path may name (PATH_MAX), made and removed one step at a
// time through descriptors, for the tests of paths near the system's limit.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lq::testing {

inline constexpr std::size_t kComponent = 200;  // the length of each folder's name in the chains

// A descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Removes `name` in `folder` with everything in it, through descriptors only, so that depth
// does not matter.
inline void remove_tree_at(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlinkat(folder, name.c_str(), 0);
        return;
    }
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") entries.push_back(entry_name);
    }
    for (const std::string& entry : entries) remove_tree_at(::dirfd(listing), entry);
    ::closedir(listing);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// `depth` folders, each named by kComponent letters and each inside the one before, made in
// `base` one step at a time through descriptors; removed with their contents when it goes.
class FolderChain {
public:
    FolderChain(const std::filesystem::path& base, int depth) : base_(base) {
        Fd folder(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; level < depth; ++level) {
            EXPECT_EQ(::mkdirat(folder.get(), name().c_str(), 0755), 0) << "level " << level;
            folder = Fd(::openat(folder.get(), name().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            EXPECT_GE(folder.get(), 0) << "level " << level;
        }
    }
    ~FolderChain() {
        Fd base(::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        remove_tree_at(base.get(), name());
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    static std::string name() { return std::string(kComponent, 'd'); }
    // "d.../d.../...": the path of the folder at level `to` relative to the one at `from`.
    static std::string relative(int from, int to) {
        std::string path;
        for (int level = from; level < to; ++level) path += (path.empty() ? "" : "/") + name();
        return path;
    }

    // The folder at `level` (1 to depth), reached from the base one step at a time.
    Fd open_level(int level) const {
        Fd folder(::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int step = 0; step < level; ++step) {
            folder = Fd(::openat(folder.get(), name().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        return folder;
    }

private:
    std::filesystem::path base_;
};

}  // namespace lq::testing
