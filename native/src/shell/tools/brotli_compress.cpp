// Build-time tool: compresses one file with Brotli. Usage: lq_brotli_compress INPUT OUTPUT
#include <brotli/encode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Exits with 2 on wrong usage and with 1 when reading, compressing or writing fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer is Brotli's worst-case bound plus 16 bytes. `size` goes in as the buffer's
    // capacity and comes back as the compressed length.
    std::vector<std::uint8_t> output(BrotliEncoderMaxCompressedSize(input.size()) + 16);
    std::size_t size = output.size();
    // Uses the highest quality and text mode; an empty input still gives a valid stream.
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, input.size(),
                               reinterpret_cast<const std::uint8_t*>(input.data()), &size, output.data())) {
        std::fprintf(stderr, "cannot compress %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(size));
    // Checked after the write, so a file that could not be opened and a failed write give the same
    // report.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
