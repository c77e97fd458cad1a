// The scalar tokens of JSON: strings, numbers and the words null, true and false. Decoding and
// skipping share the same scanners, so both refuse malformed text with the same texts and positions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/cursor.h"

namespace lq::json {

// Reads the rest of a string whose opening quote the cursor has just passed. With `out`, the
// content is decoded into it (appended) and \u escapes must form proper surrogate pairs; without,
// the string is only checked for well-formedness and its \u escapes are not paired.
Status scan_string(Cursor& cursor, std::string* out);

// The common case of the same: a string without escapes, ending before the text does. Its
// content as it stands in the text, the cursor then past the closing quote; nothing (and the
// cursor unmoved) for any other string, which scan_string then reads.
std::optional<std::string_view> take_plain_string(Cursor& cursor);

// The rest of a word (null, true, false) whose first letter the cursor has just passed.
Status expect_word_rest(Cursor& cursor, std::string_view rest);

struct Number {
    enum class Kind { unsigned_integer, negative_integer, floating } kind = Kind::unsigned_integer;
    std::uint64_t unsigned_value = 0;
    std::int64_t negative_value = 0;
    double floating_value = 0.0;
};

// A number starting at the cursor ('-' or a digit), converted: an integer without fraction or
// exponent becomes an unsigned or negative integer when it fits (negative zero excepted), anything
// else a double; a magnitude beyond the double range is refused with "number out of range".
Expected<Number, Error> read_number(Cursor& cursor);

// A number starting at the cursor, only checked for well-formedness.
Status skip_number(Cursor& cursor);

}  // namespace lq::json
