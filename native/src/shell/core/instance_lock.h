// One running program per data folder. The first start takes advisory locks (flock) on the
// folder itself and on a file in it, and holds them for the life of its process; the kernel
// releases them when the process ends, however it ends (a kill -9 included), so the lock never
// outlives its holder and needs no session bus. The holder keeps a short note in the file (where
// its window is, or that it is closing) for a later start to read.
//
// The folder's own lock needs nothing but a folder that can be opened for reading, so it holds
// wherever the database in it can be used: in a read-only folder, beside a lock file that is a
// folder, a dangling link or another user's file, on a disk out of space or inodes. The file's
// lock serves where folders cannot be locked (some network file systems) and carries the note.
// A start takes whichever of the two can be taken, and fails when either is held.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "common/files/unique_fd.h"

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
    // `keep_waiting`, when given, is asked each time the lock is found held; the wait ends
    // (refused, held elsewhere) as soon as it answers false.
    static Expected<InstanceLock, Refusal> acquire_before(
        const std::filesystem::path& folder, std::chrono::steady_clock::time_point deadline,
        const std::function<bool()>& keep_waiting = nullptr);

    // The note that the holder of `folder`'s lock keeps: "" when there is none, and also when
    // the lock file cannot be opened for writing, since then no holder could have written what
    // it holds (it is left from an earlier run, or not a note at all).
    static std::string read_note(const std::filesystem::path& folder);

    // Replaces the note, or says why it could not (also when the lock file could be opened only
    // for reading, or not at all). A reader never finds the file empty on the way from one note
    // to the next: the new note is written over the old one, then the rest cut. Where the new
    // note cannot be written, the file is emptied, so that what is left is never an earlier
    // note that this holder did not write (which a waiting start would act on); only where the
    // file cannot be changed at all does an earlier note stay.
    [[nodiscard]] Expected<void, std::string> write_note(std::string_view note);

private:
    InstanceLock(files::UniqueFd folder, files::UniqueFd file, bool file_writable)
        : folder_(std::move(folder)), file_(std::move(file)), file_writable_(file_writable) {}

    files::UniqueFd folder_;  // the data folder, locked when folders can be locked here
    files::UniqueFd file_;    // the lock file, locked when it could be opened
    bool file_writable_ = false;
};

}  // namespace lq::shell
