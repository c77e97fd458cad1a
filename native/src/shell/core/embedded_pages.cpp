/*
 * Answers a path from the embedded table: an exact-match lookup of the normalized path, falling
 * back to "/index.html", then Brotli decompression, with the MIME type taken from the stored
 * file's path.
 */
#include "shell/core/embedded_pages.h"

#include <utility>

#include "shell/core/brotli_decompress.h"
#include "shell/core/local_origin.h"
#include "shell/core/mime_type.h"

namespace lq::shell {

const EmbeddedFile* EmbeddedPages::find(std::string_view path) const {
    for (const auto& file : files_) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

Expected<ServedFile, std::string> EmbeddedPages::serve(std::string_view path) const {
    const EmbeddedFile* file = find(page_request_path(path));
    // A path the table lacks, such as "/quiz/3", is served as "/index.html", and that stored path
    // is what the result carries.
    if (file == nullptr) file = find("/index.html");
    if (file == nullptr) return unexpected(std::string("the page is not embedded"));
    auto body = brotli_decompress(file->compressed);
    if (!body) return unexpected(file->path + ": " + body.error());
    return ServedFile{file->path, mime_type_for(file->path), std::move(*body)};
}

}  // namespace lq::shell
