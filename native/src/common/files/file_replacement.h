// Replacing a file without ever leaving it half written: the new content goes into a fresh
// file in the same folder, which is moved over the old one only once it is complete and checked.
// Until then the old file stays untouched; a replacement that is dropped removes its file, and
// one that could not (its process was killed) has its file removed by the next replacement of
// the same target. Only a regular file (or a link to one) is ever replaced. Everything is done
// through a descriptor of the target's folder, so that a target whose path opens is never refused
// because the new file's path beside it would be too long.
//
// A folder that takes no new file, or none over the old one (a read-only folder holding a file
// that may be written; a shared folder with the sticky bit, where only a file's owner may
// replace it), leaves one way: writing the existing file itself, as a plain overwrite would.
// That happens there alone, and nothing is left beside the file.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "common/files/unique_fd.h"
#include "common/files/write_target.h"
#include "common/text/text_buffer.h"

namespace lq::files {

// How the content reached the target.
enum class Placement {
    moved,             // the new file, as read back, was moved over the target (or made it)
    written_in_place,  // the folder takes no new file: the content was written into the target
    copied_in_place,   // the folder refused the move: the new file's content was copied into
                       // the target, which has not been read back since
};

class FileReplacement {
public:
    // Prepares to replace (or create) `target`, first removing the new files that interrupted
    // replacements of the same target left beside it (never one that a running replacement
    // holds locked), then making its own new file. Where the folder refuses the new file for
    // want of permission (EACCES, EPERM) and the target exists, the content will go into the
    // target itself. Fails with the OS error text of making the new file otherwise.
    static Expected<FileReplacement, std::string> begin(WriteTarget target);
    // The same for the file that writing `path` would reach (see find_write_target()).
    static Expected<FileReplacement, std::string> begin(const std::string& path);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Writes all of `content` to the new file (or, in place, to the target emptied first),
    // flushes it to the disk and closes it.
    Expected<void, std::string> write_and_sync(std::string_view content);

    // Reads back, into `content`, the file that holds the content now: the new file until
    // commit(), the target once the content is in it.
    Expected<void, std::string> read_back(text::TextBuffer& content) const;

    // The new file's name in the target's folder until commit(); empty when writing in place.
    const std::string& pending_name() const { return pending_name_; }

    // Moves the new file over the target and flushes the folder. Where the folder refuses the
    // move for want of permission (EACCES, EPERM: another user's file under the sticky bit) and
    // the target exists, copies the new file's content into the target instead and removes the
    // new file. Once written in place, there is nothing left to do.
    Expected<Placement, std::string> commit();

private:
    FileReplacement(WriteTarget target, UniqueFd fd, UniqueFd lock, std::string pending_name)
        : target_(std::move(target)),
          fd_(std::move(fd)),
          lock_(std::move(lock)),
          pending_name_(std::move(pending_name)) {}
    // Writing the existing target in place.
    explicit FileReplacement(WriteTarget target) : target_(std::move(target)), in_place_(true) {}

    Expected<void, std::string> copy_into_target();

    WriteTarget target_;
    UniqueFd fd_;    // the new file, open for writing until write_and_sync()
    UniqueFd lock_;  // holds the new file's lock until it is moved into place or removed
    std::string pending_name_;  // empty once moved into place, when writing in place, or moved from
    bool in_place_ = false;     // the content goes (or went) into the target itself
};

}  // namespace lq::files
