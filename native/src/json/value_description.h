// How a value found in the text is named in "invalid type" and "invalid value" messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/scalars.h"

namespace lq::json {

// "integer `5`", "integer `-5`" or "floating point `1.0`".
std::string describe_number(const Number& number);
std::string describe_integer(std::uint64_t value);
std::string describe_integer(std::int64_t value);
std::string describe_floating(double value);

// "boolean `true`" or "boolean `false`".
std::string describe_boolean(bool value);

// "string " and the content in double quotes, with quotes, backslashes and control characters
// (C0, DEL and C1) escaped.
std::string describe_string(std::string_view content);

// The shortest decimal form that reads back as the same double, with ".0" after a whole number
// and exponent form from 1e16 up and below 1e-4 ("1e20", "1e-5", "1.5e-7").
std::string format_double(double value);

// "invalid type: " or "invalid value: ", what was found, ", expected " and what was expected.
std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);

}  // namespace lq::json
