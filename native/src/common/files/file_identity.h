// Which file a name or a descriptor reaches, as the file system tells files apart: the device
// and the inode, the same for every name, link and descriptor of one file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace lq::files {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

}  // namespace lq::files
