// Replacing a file without ever leaving it half written: the new content goes into a fresh
// file in the same folder, which is moved over the old one only once it is complete and checked.
// Until then the old file stays untouched; a replacement that is dropped removes its file, and
// one that could not (its process was killed) has its file removed by the next replacement of
// the same target. Only a regular file (or a link to one) is ever replaced.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "common/files/unique_fd.h"

namespace lq::files {

class FileReplacement {
public:
    // Prepares to replace (or create) `path`, first removing the new files that interrupted
    // replacements of the same target left beside it (never one that a running replacement holds
    // locked). Fails, before anything is written, with "not a regular file (named pipe)" (or
    // socket, character device, block device) when `path` names such a thing, with the OS error
    // text that writing the path directly would give where that can be known in advance (a
    // missing folder, a path that is a folder, a file that may not be written), or with the error
    // of creating the new file.
    static Expected<FileReplacement, std::string> begin(const std::string& path);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Writes all of `content` to the new file, flushes it to the disk and closes it.
    Expected<void, std::string> write_and_sync(std::string_view content);

    // Where the new file is until commit(), for reading it back.
    const std::string& pending_path() const { return pending_path_; }

    // Moves the new file over the path and flushes the folder.
    Expected<void, std::string> commit();

private:
    FileReplacement(UniqueFd fd, UniqueFd lock, std::string pending_path, std::string target_path,
                    std::string folder)
        : fd_(std::move(fd)),
          lock_(std::move(lock)),
          pending_path_(std::move(pending_path)),
          target_path_(std::move(target_path)),
          folder_(std::move(folder)) {}

    UniqueFd fd_;
    UniqueFd lock_;  // holds the new file's lock until it is moved into place or removed
    std::string pending_path_;  // empty once moved into place or handed to another object
    std::string target_path_;
    std::string folder_;
};

}  // namespace lq::files
