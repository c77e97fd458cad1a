// A file of the embedded page table as the local origin serves it.
#pragma once

#include <string>

namespace lq::shell {

struct ServedFile {
    std::string path;      // the table entry that answered
    std::string mime_type;
    std::string body;
};

}  // namespace lq::shell
