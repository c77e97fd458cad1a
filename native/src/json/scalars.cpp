#include "json/scalars.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "json/messages.h"
#include "json/plain_run.h"

namespace lq::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each digit is consumed before it is checked, so a bad digit is reported one past it; "00e9"
// accumulates 0, 0, 0xE, then 0xE9.
Expected<std::uint32_t, Error> read_hex4(Cursor& cursor) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofString));
        const int digit = hex_value(cursor.peek());
        cursor.advance();
        if (digit < 0) return fail(cursor.error_here(msg::kInvalidEscape));
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Callers pass at most 0x10FFFF, the largest value a surrogate pair yields. Example: 0xE9 takes
// the two-byte branch, giving 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool is_leading_surrogate(std::uint32_t n) { return n >= 0xD800 && n <= 0xDBFF; }
bool is_trailing_surrogate(std::uint32_t n) { return n >= 0xDC00 && n <= 0xDFFF; }

// After "\u": the escape, and for a leading surrogate the escape of its trailing half.
Status decode_unicode_escape(Cursor& cursor, std::string& out) {
    auto first = read_hex4(cursor);
    if (!first) return fail(std::move(first).error());
    const std::uint32_t lead = *first;
    // A trailing half with no leading half before it is refused with the same message as an
    // unpaired leading half.
    if (is_trailing_surrogate(lead)) return fail(cursor.error_here(msg::kLoneLeadingSurrogate));
    if (!is_leading_surrogate(lead)) {
        append_utf8(out, lead);
        return {};
    }
    // After a leading half, the next two bytes must be exactly a backslash and a 'u'; each is
    // consumed before the comparison, so the error lands one past the byte that differs.
    for (const char expected : {'\\', 'u'}) {
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofString));
        const bool matches = cursor.peek() == expected;
        cursor.advance();
        if (!matches) return fail(cursor.error_here(msg::kUnexpectedEndOfHexEscape));
    }
    auto second = read_hex4(cursor);
    if (!second) return fail(std::move(second).error());
    if (!is_trailing_surrogate(*second)) return fail(cursor.error_here(msg::kLoneLeadingSurrogate));
    append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (*second - 0xDC00));
    return {};
}

// After a backslash.
Status scan_escape(Cursor& cursor, std::string* out) {
    if (cursor.at_end()) return fail(cursor.error_here(msg::kEofString));
    const char c = cursor.peek();
    cursor.advance();
    char decoded = 0;
    switch (c) {
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        case '/': decoded = '/'; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u':
            // Without an output, the escape is only checked for four hex digits, so skipping
            // accepts unpaired surrogate halves that decoding refuses.
            if (out) return decode_unicode_escape(cursor, *out);
            if (auto skipped = read_hex4(cursor); !skipped) return fail(std::move(skipped).error());
            return {};
        default: return fail(cursor.error_here(msg::kInvalidEscape));
    }
    if (out) out->push_back(decoded);
    return {};
}

// Syntax of a number; leaves the cursor one past its last byte.
struct NumberSyntax {
    std::size_t start = 0;
    bool negative = false;
    bool integer_only = true;
};

// Precondition: the cursor is not at the end, since the first peek is unchecked. Grammar: an
// optional minus, then a lone 0 or a run of digits, then an optional fraction, then an optional
// exponent. "01" is refused at the second digit, and "-" at the end of the text is reported as an
// early end of value.
Expected<NumberSyntax, Error> scan_number_syntax(Cursor& cursor) {
    NumberSyntax syntax;
    syntax.start = cursor.pos();
    if (cursor.peek() == '-') {
        syntax.negative = true;
        cursor.advance();
    }
    if (cursor.at_end()) return fail(cursor.error_here(msg::kEofValue));
    const char first = cursor.peek();
    cursor.advance();
    if (first == '0') {
        if (!cursor.at_end() && is_digit(cursor.peek())) return fail(cursor.error_past_peek(msg::kInvalidNumber));
    } else if (is_digit(first)) {
        while (!cursor.at_end() && is_digit(cursor.peek())) cursor.advance();
    } else {
        return fail(cursor.error_here(msg::kInvalidNumber));
    }
    if (!cursor.at_end() && cursor.peek() == '.') {
        syntax.integer_only = false;
        cursor.advance();
        // "1." at the end of the text is an early end; in "1.x" the x is refused.
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofValue));
        if (!is_digit(cursor.peek())) return fail(cursor.error_past_peek(msg::kInvalidNumber));
        while (!cursor.at_end() && is_digit(cursor.peek())) cursor.advance();
    }
    if (!cursor.at_end() && (cursor.peek() == 'e' || cursor.peek() == 'E')) {
        syntax.integer_only = false;
        cursor.advance();
        // The exponent sign is optional. A non-digit after 'e' (or after its sign) is consumed and
        // then reported.
        if (!cursor.at_end() && (cursor.peek() == '+' || cursor.peek() == '-')) cursor.advance();
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofValue));
        const bool digit = is_digit(cursor.peek());
        cursor.advance();
        if (!digit) return fail(cursor.error_here(msg::kInvalidNumber));
        while (!cursor.at_end() && is_digit(cursor.peek())) cursor.advance();
    }
    return syntax;
}

// For a well-formed number that the double conversion reports as out of range: true when it is
// too large (rather than too small, which reads as zero).
bool is_overflow(std::string_view number) {
    // The number is out of range with its first significant digit at 10^(point_shift + exponent);
    // that sum being at least 0 means a magnitude of at least 1, so the number is too large.
    // Example: "123e400" gives 2 + 400 and counts as overflow, while "0.00123e-400" gives -3 - 400
    // and counts as underflow.
    long long point_shift = 0;  // decimal exponent of the first significant digit, before 'e'
    bool seen_significant = false;
    bool after_point = false;
    std::size_t i = 0;
    if (i < number.size() && number[i] == '-') ++i;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            after_point = true;
        } else if (seen_significant) {
            if (!after_point) ++point_shift;
        } else if (c != '0') {
            seen_significant = true;
            if (after_point) --point_shift;
        } else if (after_point) {
            --point_shift;
        }
    }
    // With no nonzero digit, the number is zero and cannot be too large.
    if (!seen_significant) return false;
    long long exponent = 0;
    bool exponent_negative = false;
    if (i < number.size()) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) exponent_negative = number[i++] == '-';
        for (; i < number.size(); ++i) {
            // Growth stops once the exponent reaches 10^12, so exponent * 10 plus a digit stays
            // well inside long long.
            if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (number[i] - '0');
        }
    }
    return point_shift + (exponent_negative ? -exponent : exponent) >= 0;
}

}  // namespace

// Each pass copies one plain run and then looks at the byte that stopped it: a quote ends the
// string, a backslash starts an escape, and anything else is refused.
Status scan_string(Cursor& cursor, std::string* out) {
    const std::string_view text = cursor.text();
    while (true) {
        const std::size_t run_start = cursor.pos();
        const std::size_t i = end_of_plain_run<NonAscii::plain>(text, run_start);
        if (out) out->append(text.substr(run_start, i - run_start));
        cursor.advance(i - run_start);
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofString));
        const char c = cursor.peek();
        cursor.advance();
        if (c == '"') return {};
        // With NonAscii::plain the run stops only at a quote, a backslash or a byte below 0x20, so
        // c here is a control character.
        if (c != '\\') return fail(cursor.error_here(msg::kControlCharacter));
        if (auto escaped = scan_escape(cursor, out); !escaped) return escaped;
    }
}

// The fast path returns a view into the text without copying. A run that stops at a backslash, at
// a control character or at the end gives nothing, and the cursor is left unmoved.
std::optional<std::string_view> take_plain_string(Cursor& cursor) {
    const std::string_view text = cursor.text();
    const std::size_t start = cursor.pos();
    const std::size_t end = end_of_plain_run<NonAscii::plain>(text, start);
    if (end >= text.size() || text[end] != '"') return std::nullopt;
    cursor.advance(end - start + 1);
    return text.substr(start, end - start);
}

// Example: after 'n' with rest "ull", "nul" at the end of the text is an early end of value, and
// "nulx" is refused one past the x.
Status expect_word_rest(Cursor& cursor, std::string_view rest) {
    for (const char expected : rest) {
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofValue));
        const bool matches = cursor.peek() == expected;
        cursor.advance();
        if (!matches) return fail(cursor.error_here(msg::kExpectedIdent));
    }
    return {};
}

Status skip_number(Cursor& cursor) {
    auto syntax = scan_number_syntax(cursor);
    if (!syntax) return fail(std::move(syntax).error());
    return {};
}

Expected<Number, Error> read_number(Cursor& cursor) {
    auto scanned = scan_number_syntax(cursor);
    if (!scanned) return fail(std::move(scanned).error());
    const NumberSyntax& syntax = *scanned;
    const std::string_view number = cursor.text().substr(syntax.start, cursor.pos() - syntax.start);
    Number result;
    // An integer goes through from_chars into a uint64; one with more than 64 bits fails that
    // conversion and falls through to the double path.
    if (syntax.integer_only) {
        const std::string_view digits = number.substr(syntax.negative ? 1 : 0);
        std::uint64_t magnitude = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
            if (!syntax.negative) {
                result.kind = Number::Kind::unsigned_integer;
                result.unsigned_value = magnitude;
                return result;
            }
            // "-9223372036854775808" has magnitude 2^63, and 0 - magnitude wraps to that same bit
            // pattern, which is the int64 minimum. "-0" has magnitude 0 and becomes the double
            // -0.0.
            if (magnitude != 0 && magnitude <= most_negative) {
                result.kind = Number::Kind::negative_integer;
                result.negative_value = static_cast<std::int64_t>(0 - magnitude);
                return result;
            }
        }
    }
    result.kind = Number::Kind::floating;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The double conversion parses the whole span, minus sign and exponent included. A result out
    // of range is refused only when too large; one too small becomes a zero of the number's sign.
    if (ec == std::errc::result_out_of_range) {
        // The cursor already stands past the number, so the error points at its end.
        if (is_overflow(number)) return fail(cursor.error_here(msg::kNumberOutOfRange));
        value = syntax.negative ? -0.0 : 0.0;
    }
    result.floating_value = value;
    return result;
}

}  // namespace lq::json
