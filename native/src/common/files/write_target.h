// The file that writing a path by name would reach: its folder, held open, and its name there,
// found by following symbolic links one at a time from folder to folder, as opening the path
// with O_CREAT would. Everything done with the file afterwards can go through the folder's
// descriptor, so that neither the folder's full path nor that of any file beside the target
// has to fit the system's limit on the length of a path.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/expected.h"
#include "common/files/file_identity.h"
#include "common/files/unique_fd.h"

namespace lq::files {

struct WriteTarget {
    // The folder that holds (or will hold) the file, opened with O_PATH: good for the *at()
    // calls, not for listing it.
    UniqueFd folder;
    // The file's name in that folder: never a link, never empty, no slash.
    std::string name;
    // Whether the file exists; when it does, it is a regular file, and:
    bool exists = false;
    UniqueFd existing;       // opened for writing (blocking), nothing written, at offset 0
    mode_t existing_mode = 0;  // its permission bits
    FileIdentity identity;   // which file it is

    bool is(const FileIdentity& file) const { return exists && identity == file; }
};

// Follows `path` to the file that creating or overwriting it would write: through a link to an
// existing file as well as through one whose file does not exist yet (that file is then the
// target; a relative link is read from the link's own folder). Writes nothing. Fails with "not
// a regular file (named pipe)" (or socket, character device, block device, special file) when
// it reaches such a thing, which is never opened, and otherwise with the OS error text that
// writing the path directly would give: a missing folder, a path that is a folder, a loop of
// links, an existing file that may not be written, a path too long to be opened as a whole.
Expected<WriteTarget, std::string> find_write_target(const std::string& path);

}  // namespace lq::files
