// Compact JSON text written piece by piece into one buffer: the reply's texts, numbers, booleans
// and nulls, with the escaping of every reply (quote, backslash and the characters below U+0020
// escaped, the five short forms \b \t \n \f \r, the others as \u00XX in lower-case hexadecimal;
// the slash, DEL and all other characters as their own UTF-8 bytes).
//
// A text that is not valid UTF-8 cannot be written this way; the first one found marks the
// output as unusable (`valid()` turns false) and the caller falls back to the general writer,
// which knows how each consumer treats such bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lq::app {

class JsonTextOut {
public:
    explicit JsonTextOut(std::size_t expected_size = 0) { text_.reserve(expected_size); }

    // Bytes that are already JSON (punctuation, a key with its colon).
    void raw(std::string_view json) { text_.append(json); }
    void null() { text_.append("null"); }
    void boolean(bool value) { text_.append(value ? "true" : "false"); }
    void integer(std::int64_t value);
    void string(std::string_view text);

    bool valid() const { return valid_; }
    std::string take() && { return std::move(text_); }

private:
    std::string text_;
    bool valid_ = true;
};

}  // namespace lq::app
