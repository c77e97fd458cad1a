// The embedded page table: each file of the page, stored Brotli-compressed in the executable,
// decompressed when it is served from the local origin.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace lq::shell {

struct EmbeddedFile {
    std::string path;                         // "/index.html"
    std::span<const std::uint8_t> compressed; // Brotli stream
};

struct ServedFile {
    std::string path;      // the table entry that answered
    std::string mime_type;
    std::string body;
};

// The MIME type for a file path, by its extension.
std::string mime_type_for(std::string_view path);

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

// Decompresses one Brotli stream.
Expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace lq::shell
