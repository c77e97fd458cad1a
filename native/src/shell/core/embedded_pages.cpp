#include "shell/core/embedded_pages.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "shell/core/local_origin.h"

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
        if (path.ends_with(type.extension)) return std::string(type.mime);
    }
    return "application/octet-stream";
}

Expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) return unexpected(std::string("out of memory"));
    std::string out;
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::array<std::uint8_t, 64 * 1024> chunk{};
    for (;;) {
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                          &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return unexpected(std::string("truncated Brotli stream"));
        return unexpected(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
    }
}

const EmbeddedFile* EmbeddedPages::find(std::string_view path) const {
    for (const auto& file : files_) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

Expected<ServedFile, std::string> EmbeddedPages::serve(std::string_view path) const {
    const EmbeddedFile* file = find(page_request_path(path));
    if (file == nullptr) file = find("/index.html");
    if (file == nullptr) return unexpected(std::string("the page is not embedded"));
    auto body = brotli_decompress(file->compressed);
    if (!body) return unexpected(file->path + ": " + body.error());
    return ServedFile{file->path, mime_type_for(file->path), std::move(*body)};
}

}  // namespace lq::shell
