// A fresh, empty folder with a name of its own, removed with everything in it when the object
// goes. The native tests and the fuzz targets make every scratch folder with it. A folder that
// cannot be made ends the process with a message on standard error: nothing that needs one can
// run without it, and no file may land anywhere else instead.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace lq::testing {

class TempFolder {
public:
    // Makes `parent`/`prefix`-XXXXXX, the X's chosen so that the name is new.
    explicit TempFolder(std::string_view prefix = "lq-test",
                        const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a temporary folder %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::abort();
        }
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    // A path for a file in this folder (the file itself is not made).
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lq::testing
