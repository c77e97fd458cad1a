#include "lib/value_description.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace lq::app {
namespace {

// Appends `\u{hex}` for a code point, lower-case hex without padding.
void append_code_point_escape(std::string& out, std::uint32_t code_point) {
    // Eight chars hold the hex of any 32-bit value (at most ffffffff), so the to_chars error is
    // dropped.
    char digits[8];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code_point, 16);
    (void)ec;
    out += "\\u{";
    out.append(digits, end);
    out += '}';
}

// The text between double quotes, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\0': out += "\\0"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            append_code_point_escape(out, byte);
            continue;
        }
        // The C1 controls U+0080..U+009F arrive as the two bytes C2 80..C2 9F.
        if (byte == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                append_code_point_escape(out, next);
                ++i;
                continue;
            }
        }
        // Every other byte is copied as it is, including the rest of a multi-byte sequence; the
        // text is not checked as UTF-8.
        out += static_cast<char>(byte);
    }
    out += '"';
    return out;
}

}  // namespace

std::string shortest_float_text(double value) {
    // NaN and the infinities have no digits to lay out, so they get fixed words.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // Shortest round-trip digits and the decimal exponent, from the scientific form d.ddde±XX.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // 64 chars leave room for the sign, the at most 17 digits and the exponent of any double; on
    // failure the text is empty.
    if (ec != std::errc()) return {};
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const auto e_pos = text.find('e');
    const std::string_view mantissa = text.substr(0, e_pos);
    int exponent = 0;
    // The exponent after 'e' may carry a '+' that from_chars does not accept, so it is skipped:
    // 1.5e+22 gives 22 and 1.5e-07 gives -7.
    std::from_chars(text.data() + e_pos + 1 + (text[e_pos + 1] == '+' ? 1 : 0),
                    text.data() + text.size(), exponent);

    std::string digits;
    // The mantissa's digits without the point: 1.5 gives 15, and 1 gives 1.
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }

    const double magnitude = std::fabs(value);
    // Zero skips the exponent form despite its magnitude being below 1e-4, and so prints 0.0 (or
    // -0.0).
    if (magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4)) {
        // Exponent form: 1e22, 1.5e-7.
        std::string out = sign;
        // E.g. 1e+22 gives 1e22, and 1.5e-07 gives 1.5e-7, since std::to_string drops the
        // exponent's zero padding.
        out += digits.front();
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(exponent);
        return out;
    }

    // Plain decimal form with at least one digit after the point: 1.0, 100.0, 0.0001.
    std::string out = sign;
    // E.g. 0.0001 is 1e-04, so point is -3 and the result is 0. then three zeros then 1.
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        // E.g. 1.5 has digits 15 and point 1, so the result is 1, a point, then 5.
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

std::string describe_value(const shell::Json& value) {
    using Type = shell::Json::value_t;
    switch (value.type()) {
        case Type::null: return "null";
        case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Type::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Type::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Type::number_float:
            return "floating point `" + shortest_float_text(value.get<double>()) + "`";
        case Type::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
        case Type::array: return "sequence";
        case Type::object: return "map";
        case Type::binary: return "byte array";
        case Type::discarded: return "null";
    }
    return "null";
}

}  // namespace lq::app
