/*
 * Chooses a MIME type from the first listed extension that ends the path, else
 * application/octet-stream.
 */
#include "shell/core/mime_type.h"

#include <array>

namespace lq::shell {

std::string mime_type_for(std::string_view path) {
    struct Type {
        std::string_view extension;
        std::string_view mime;
    };
    static constexpr std::array<Type, 8> types{{
        {".html", "text/html"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain"},
    }};
    for (const auto& type : types) {
        // The match is a case-sensitive suffix test, so "INDEX.HTML" and "a.htm" both fall through
        // to octet-stream.
        if (path.ends_with(type.extension)) return std::string(type.mime);
    }
    return "application/octet-stream";
}

}  // namespace lq::shell
