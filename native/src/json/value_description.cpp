/*
 * Names the values found in the text for refusal messages: integers, doubles, booleans and strings
 * in back-quoted or quoted, escaped form. It also joins a found and an expected part into an
 * "invalid type" or "invalid value" line. format_double turns the shortest scientific digits from
 * std::to_chars into plain decimal or exponent form.
 */
#include "json/value_description.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lq::json {

std::string format_double(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string out;
    // The sign comes from signbit, so -0.0 reaches the zero case below and gives "-0.0".
    if (std::signbit(value)) out.push_back('-');
    if (value == 0.0) return out + "0.0";

    // Shortest round-trip digits, from the scientific form "d.ddde+XX".
    char buffer[64];
    // Scientific with no precision gives the shortest round-trip digits, e.g. 1234.5 gives
    // "1.2345e+03".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string digits;
    // Drops the point, so "1.2345" gives the digits "12345". The exponent after 'e' is parsed with
    // its '+' skipped, giving 3.
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponent_text = scientific.substr(e + 1);
    const std::size_t sign_skip = exponent_text.front() == '+' ? 1 : 0;
    std::from_chars(exponent_text.data() + sign_skip, exponent_text.data() + exponent_text.size(), exponent);

    // value = 0.d1d2...dn * 10^kk
    const int length = static_cast<int>(digits.size());
    // For 1234.5, kk = 4 and k = 4 - 5 = -1. k counts the zeros needed after the digits to reach
    // the point.
    const int kk = exponent + 1;
    const int k = kk - length;
    // A whole number padded with zeros: 1e15 has digits "1", kk = 16, k = 15 and gives
    // "1000000000000000.0". 1e16 has kk = 17 and falls to exponent form.
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -4 && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        // Exponent form has no '+' and no padding: 1.5e-7 has digits "15" and kk = -6, and gives
        // "1.5e-7". A single digit gives no point, as in "1e20".
        out += digits.substr(0, 1);
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

std::string describe_integer(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_floating(double value) { return "floating point `" + format_double(value) + "`"; }
std::string describe_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string describe_number(const Number& number) {
    switch (number.kind) {
        case Number::Kind::unsigned_integer: return describe_integer(number.unsigned_value);
        case Number::Kind::negative_integer: return describe_integer(number.negative_value);
        case Number::Kind::floating: break;
    }
    // The floating kind breaks out of the switch and is described here.
    return describe_floating(number.floating_value);
}

std::string describe_string(std::string_view content) {
    std::string out = "string \"";
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        // The C1 controls U+0080..U+009F arrive as the two bytes C2 80..C2 9F.
        if (byte == 0xC2 && i + 1 < content.size()) {
            const unsigned char next = static_cast<unsigned char>(content[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u{%x}", next);
                out += escape;
                ++i;
                continue;
            }
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
                    out += escape;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

namespace {

std::string refusal_message(std::string_view refusal, std::string_view found, std::string_view expected) {
    std::string out(refusal);
    out += ": ";
    out += found;
    out += ", expected ";
    out += expected;
    return out;
}

}  // namespace

std::string invalid_type_message(std::string_view found, std::string_view expected) {
    return refusal_message("invalid type", found, expected);
}

std::string invalid_value_message(std::string_view found, std::string_view expected) {
    return refusal_message("invalid value", found, expected);
}

}  // namespace lq::json
