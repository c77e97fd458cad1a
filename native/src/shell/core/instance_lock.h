// One running program per data folder. The first start takes an advisory lock (flock) on a
// file in the folder and holds it for the life of its process; the kernel releases it when the
// process ends, however it ends (a kill -9 included), so the lock never outlives its holder and
// needs no session bus. The holder keeps a short note in the file (where its window is, or that
// it is closing) for a later start to read.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace lq::shell {

inline constexpr std::string_view kInstanceLockFileName = "instance.lock";

class InstanceLock {
public:
    struct Refusal {
        bool held_elsewhere = false;  // another process holds it; else it could not be taken at all
        std::string cause;
    };

    // Takes the lock of `folder` (which must exist) without waiting for it.
    static Expected<InstanceLock, Refusal> acquire(const std::filesystem::path& folder);

    // Takes the lock of `folder`, waiting while another process holds it, until `deadline`.
    static Expected<InstanceLock, Refusal> acquire_before(
        const std::filesystem::path& folder, std::chrono::steady_clock::time_point deadline);

    // The note that the holder of `folder`'s lock keeps ("" when there is none).
    static std::string read_note(const std::filesystem::path& folder);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Replaces the note; false when it could not be written.
    bool write_note(std::string_view note);

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;  // the open lock file; closing it releases the lock
};

}  // namespace lq::shell
