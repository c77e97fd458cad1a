/*
 * Builds an EmbeddedPages table from Brotli streams compressed at run time and checks what serve
 * returns. Each entry must come back decompressed, with its MIME type and the entry that actually
 * answered. Any path the table does not hold falls back to /index.html, and a damaged stream
 * becomes an error naming the path. The file also tests mime_type_for and is_local_origin_uri.
 */
#include "shell/core/embedded_pages.h"

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/core/local_origin.h"
#include "shell/core/mime_type.h"

namespace lq::shell {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
    // BrotliEncoderMaxCompressedSize bounds the output for this input size. size goes in as the
    // buffer's capacity and comes back as the bytes written, which the resize keeps.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

class EmbeddedPagesTest : public ::testing::Test {
protected:
    const std::string page = "<!DOCTYPE html><p>page</p>";
    const std::string styles = std::string(100000, 'a') + "body{}";  // larger than one output chunk
    // Serving the empty script's stream must give an empty body, not an error and not the fallback
    // page.
    const std::string script = "";
    std::vector<std::uint8_t> page_stream = compress(page);
    std::vector<std::uint8_t> styles_stream = compress(styles);
    std::vector<std::uint8_t> script_stream = compress(script);
    // Members are initialised in declaration order, so the three streams already exist when pages
    // is built from them.
    EmbeddedPages pages{{{"/index.html", page_stream}, {"/css/styles.css", styles_stream}, {"/js/main.js", script_stream}}};
};

TEST_F(EmbeddedPagesTest, ServesEachFileDecompressedWithItsType) {
    struct Case {
        const char* path;
        const std::string* body;
        const char* mime;
        const char* entry;
    };
    // Lookup is an exact, case-sensitive match. /, the empty path, unknown files, a directory path
    // and /CSS/ all get the /index.html entry, and the path field shows which entry answered.
    const Case cases[] = {
        {"/index.html", &page, "text/html", "/index.html"},
        {"/css/styles.css", &styles, "text/css", "/css/styles.css"},
        {"/js/main.js", &script, "text/javascript", "/js/main.js"},
        {"/", &page, "text/html", "/index.html"},
        {"", &page, "text/html", "/index.html"},
        // A missing path is answered with the page itself.
        {"/missing.png", &page, "text/html", "/index.html"},
        {"/css/", &page, "text/html", "/index.html"},
        {"/CSS/styles.css", &page, "text/html", "/index.html"},
    };
    for (const auto& c : cases) {
        auto served = pages.serve(c.path);
        ASSERT_TRUE(served.has_value()) << c.path;
        EXPECT_EQ(served->body, *c.body) << c.path;
        EXPECT_EQ(served->mime_type, c.mime) << c.path;
        EXPECT_EQ(served->path, c.entry) << c.path;
    }
}

TEST_F(EmbeddedPagesTest, ADamagedStreamIsAnErrorNotAPage) {
    // Cutting the last two bytes leaves a stream that never reaches its end, and the bytes below
    // are not a valid stream. Both must fail rather than serve partial or garbled text.
    std::vector<std::uint8_t> truncated(page_stream.begin(), page_stream.end() - 2);
    const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00};
    for (const auto& stream : {truncated, garbage}) {
        EmbeddedPages damaged({{"/index.html", stream}});
        auto served = damaged.serve("/index.html");
        ASSERT_FALSE(served.has_value());
        EXPECT_NE(served.error().find("/index.html"), std::string::npos) << served.error();
    }
    // An empty table has no /index.html to fall back to, so even / is an error.
    EXPECT_FALSE(EmbeddedPages().serve("/").has_value());
}

TEST(MimeType, ByExtension) {
    EXPECT_EQ(mime_type_for("/a/b.html"), "text/html");
    EXPECT_EQ(mime_type_for("/x.css"), "text/css");
    EXPECT_EQ(mime_type_for("/x.js"), "text/javascript");
    EXPECT_EQ(mime_type_for("/x.json"), "application/json");
    EXPECT_EQ(mime_type_for("/x.bin"), "application/octet-stream");
    // Only an extension after a dot counts: /html has none and gets the generic type.
    EXPECT_EQ(mime_type_for("/html"), "application/octet-stream");
}

TEST(LocalOrigin, OnlyAppLocalhost) {
    struct Case {
        const char* uri;
        bool local;
    };
    // Only the exact host localhost under app: counts, and a query or fragment may follow it
    // directly. A port, a longer host name, another scheme, or the text embedded inside another
    // URI does not count.
    const Case cases[] = {
        {"app://localhost", true},
        {"app://localhost/", true},
        {"app://localhost/index.html", true},
        {"app://localhost/css/styles.css?x=1#y", true},
        {"app://localhost?q", true},
        {"app://localhost.evil.example/", false},
        {"app://localhost:8080/", false},
        {"app://localhostx/", false},
        {"app://other/", false},
        {"https://localhost/", false},
        {"about:blank", false},
        {"data:text/html,app://localhost/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_local_origin_uri(c.uri), c.local) << c.uri;
}

}  // namespace
}  // namespace lq::shell
