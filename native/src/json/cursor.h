// A read position over a whole JSON text, with the white-space rule of the reader and the
// conversion of a stopping point into an error with its line and byte column.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/expected.h"
#include "json/error.h"

namespace lq::json {

using Status = Expected<void, Error>;

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    std::size_t pos() const { return pos_; }
    bool at_end() const { return pos_ >= text_.size(); }
    // Precondition: !at_end().
    char peek() const { return text_[pos_]; }
    void advance(std::size_t count = 1) { pos_ += count; }

    // Space, tab, line feed and carriage return; nothing else counts as white space.
    void skip_white() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    // Stopping point: the current position (everything before it has been read).
    Error error_here(std::string_view message) const { return error_at(message, pos_); }
    // Stopping point: one past the byte under the cursor, or the end of the text.
    Error error_past_peek(std::string_view message) const {
        return error_at(message, pos_ < text_.size() ? pos_ + 1 : text_.size());
    }
    Error error_at(std::string_view message, std::size_t offset) const;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

inline Unexpected<Error> fail(Error error) { return unexpected(std::move(error)); }

}  // namespace lq::json
