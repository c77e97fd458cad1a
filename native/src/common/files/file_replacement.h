// Replacing a file without ever leaving it half written: the new content goes into a fresh
// file in the same folder, which is moved over the old one only once it is complete and checked.
// Until then the old file stays untouched; a replacement that is dropped removes its file, and
// one that could not (its process was killed) has its file removed by the next replacement of
// the same target. Only a regular file (or a link to one) is ever replaced. Everything is done
// through a descriptor of the target's folder, so that a target whose path opens is never refused
// because the new file's path beside it would be too long.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "common/files/unique_fd.h"
#include "common/files/write_target.h"
#include "common/text/text_buffer.h"

namespace lq::files {

class FileReplacement {
public:
    // Prepares to replace (or create) `target`, first removing the new files that interrupted
    // replacements of the same target left beside it (never one that a running replacement
    // holds locked), then making its own new file. Fails with the OS error text of making the
    // new file.
    static Expected<FileReplacement, std::string> begin(WriteTarget target);
    // The same for the file that writing `path` would reach (see find_write_target()).
    static Expected<FileReplacement, std::string> begin(const std::string& path);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Writes all of `content` to the new file, flushes it to the disk and closes it.
    Expected<void, std::string> write_and_sync(std::string_view content);

    // Reads the new file back into `content`, until commit().
    Expected<void, std::string> read_back(text::TextBuffer& content) const;

    // The new file's name in the target's folder until commit().
    const std::string& pending_name() const { return pending_name_; }

    // Moves the new file over the target and flushes the folder.
    Expected<void, std::string> commit();

private:
    FileReplacement(WriteTarget target, UniqueFd fd, UniqueFd lock, std::string pending_name)
        : target_(std::move(target)),
          fd_(std::move(fd)),
          lock_(std::move(lock)),
          pending_name_(std::move(pending_name)) {}

    WriteTarget target_;
    UniqueFd fd_;    // the new file, open for writing until write_and_sync()
    UniqueFd lock_;  // holds the new file's lock until it is moved into place or removed
    std::string pending_name_;  // empty once moved into place or handed to another object
};

}  // namespace lq::files
