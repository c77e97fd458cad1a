// The one JSON writer of the program: compact values written piece by piece into a buffer (a
// std::string or a text::TextBuffer), every text in quotes with \" \\ \b \f \n \r \t, every
// other control character as \u00xx (lower-case hex), and everything else (DEL, '/', non-ASCII)
// as its own UTF-8 bytes.
//
// What becomes of a text that is not valid UTF-8 (the store holds one when its file was written
// by other means; a lone surrogate escape in a request makes one) is the caller's choice:
// InvalidUtf8::refuse writes nothing more and notes where the text went wrong, in the words that
// the general-purpose JSON library uses, which are those the program has always answered with;
// InvalidUtf8::replace writes each broken part as U+FFFD, the bytes the general-purpose library
// writes with its "replace" rule.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text/utf8_check.h"
#include "json/plain_run.h"

namespace lq::json {

enum class InvalidUtf8 { refuse, replace };

// Where a text stopped being UTF-8.
struct Utf8Fault {
    std::size_t index = 0;   // offset of the byte at which it broke, within the text
    unsigned char byte = 0;  // that byte, or the text's last byte when it ended inside a sequence
    bool cut_short = false;  // the text ended inside a sequence
    bool operator==(const Utf8Fault&) const = default;
};

// "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF", or
// "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xE2".
std::string fault_text(const Utf8Fault& fault);

// The escape of a quote, a backslash or a control character, into `escape`; answers its length.
std::size_t escape_of(unsigned char c, char (&escape)[6]);

// Appends `value` as a JSON string to `out` (anything with append(std::string_view) and
// push_back(char)). With InvalidUtf8::refuse, a text that is not UTF-8 answers its fault, and
// what was appended of it by then is to be dropped by the caller.
template <class Out>
std::optional<Utf8Fault> append_string(Out& out, std::string_view value, InvalidUtf8 rule) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t n = value.size();
    out.push_back('"');
    std::size_t run_start = 0;  // the bytes from here on are copied as they are
    std::size_t at = 0;
    while (true) {
        at = end_of_plain_run<NonAscii::stops>(value, at);
        if (at == n) break;
        if (p[at] < 0x80) {
            out.append(value.substr(run_start, at - run_start));
            char escape[6];
            out.append(std::string_view(escape, escape_of(p[at], escape)));
            run_start = ++at;
            continue;
        }
        if (const std::size_t length = text::utf8_sequence_length(p + at, n - at); length != 0) {
            at += length;
            continue;
        }
        const std::size_t prefix = text::utf8_broken_prefix_length(p + at, n - at);
        if (rule == InvalidUtf8::refuse) {
            if (at + prefix == n) return Utf8Fault{n - 1, p[n - 1], true};
            return Utf8Fault{at + prefix, p[at + prefix], false};
        }
        // The broken part (a lead byte and the continuation bytes that were right, or a byte that
        // begins nothing) becomes one U+FFFD; the byte it broke at is read again.
        out.append(value.substr(run_start, at - run_start));
        out.append(kReplacement);
        at += prefix == 0 ? 1 : prefix;
        run_start = at;
    }
    out.append(value.substr(run_start));
    out.push_back('"');
    return std::nullopt;
}

// A value written piece by piece: the caller writes the punctuation and keys (raw) and the
// scalars through the writer. After a refused text the writer is no longer ok() and the buffer
// is to be dropped.
template <class Out>
class Writer {
public:
    Writer(Out& out, InvalidUtf8 rule) : out_(out), rule_(rule) {}

    // Bytes that are already JSON (punctuation, a key with its colon).
    void raw(std::string_view json) { out_.append(json); }
    void null() { out_.append("null"); }
    void boolean(bool value) { out_.append(value ? "true" : "false"); }
    void integer(std::int64_t value) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
    }
    void string(std::string_view text) {
        if (fault_) return;
        fault_ = append_string(out_, text, rule_);
    }

    bool ok() const { return !fault_; }
    const std::optional<Utf8Fault>& fault() const { return fault_; }

private:
    Out& out_;
    InvalidUtf8 rule_;
    std::optional<Utf8Fault> fault_;
};

}  // namespace lq::json
