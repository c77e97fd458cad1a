/*
 * Decompresses one whole Brotli stream into a string. All input is given to the decoder at once,
 * and output is drained in 64 KiB chunks until the decoder reports success or a failure.
 */
#include "shell/core/brotli_decompress.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace lq::shell {

Expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
    // The unique_ptr destroys the decoder on every return path.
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
        // This round's output is appended before the result is examined, since a needs-more-output
        // round also produces bytes.
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        // All input was given at once, so a request for more means the stream ended early.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return unexpected(std::string("truncated Brotli stream"));
        // Any other result is an error, named by the decoder's own error text.
        return unexpected(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
    }
}

}  // namespace lq::shell
