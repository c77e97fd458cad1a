// The embedded page table: each file of the page, stored Brotli-compressed in the executable,
// decompressed when it is served from the local origin.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/expected.h"
#include "shell/core/embedded_file.h"
#include "shell/core/served_file.h"

namespace lq::shell {

class EmbeddedPages {
public:
    EmbeddedPages() = default;
    explicit EmbeddedPages(std::vector<EmbeddedFile> files) : files_(std::move(files)) {}

    // The file at `path`; a path the table does not hold is answered with the page itself.
    // Fails only when the stored stream cannot be decompressed.
    Expected<ServedFile, std::string> serve(std::string_view path) const;

private:
    const EmbeddedFile* find(std::string_view path) const;
    std::vector<EmbeddedFile> files_;
};

}  // namespace lq::shell
