#include "json/string_escape.h"

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "common/text/utf8_check.h"

namespace lq::json {
namespace {

enum class ByteClass : std::uint8_t { plain, escaped, non_ascii };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        classes[c] = c < 0x20 || c == '"' || c == '\\' ? ByteClass::escaped
                     : c >= 0x80                       ? ByteClass::non_ascii
                                                       : ByteClass::plain;
    }
    return classes;
}();

void append_escape(text::TextBuffer& out, unsigned char c) {
    switch (c) {
        case '"': out.append("\\\""); return;
        case '\\': out.append("\\\\"); return;
        case '\b': out.append("\\b"); return;
        case '\f': out.append("\\f"); return;
        case '\n': out.append("\\n"); return;
        case '\r': out.append("\\r"); return;
        case '\t': out.append("\\t"); return;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out.append(std::string_view(escape, sizeof escape));
        }
    }
}

// Text that is not UTF-8 (which the store may hold when its file was written by other means):
// nlohmann::json's own replacement rules, so that the bytes match exactly.
void append_replacing_bad_bytes(text::TextBuffer& out, std::string_view value) {
    const std::string dumped = nlohmann::ordered_json(std::string(value))
                                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out.append(dumped);
}

}  // namespace

void append_string(text::TextBuffer& out, std::string_view value) {
    const std::size_t start = out.size();
    out.push_back('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t n = value.size();
    std::size_t run = 0;
    bool checked = false;
    for (std::size_t i = 0; i < n; ++i) {
        const ByteClass kind = kByteClasses[bytes[i]];
        if (kind == ByteClass::plain) continue;
        if (kind == ByteClass::non_ascii) {
            if (!checked && !text::is_valid_utf8(value.substr(i))) {
                out.set_size(start);
                append_replacing_bad_bytes(out, value);
                return;
            }
            checked = true;
            continue;
        }
        out.append(value.substr(run, i - run));
        append_escape(out, bytes[i]);
        run = i + 1;
    }
    out.append(value.substr(run));
    out.push_back('"');
}

}  // namespace lq::json
