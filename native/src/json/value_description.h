// How a value found in the text is named in "invalid type" and "invalid value" messages.
#pragma once

#include <string>
#include <string_view>

#include "json/scalars.h"

namespace lq::json {

// "integer `5`", "integer `-5`" or "floating point `1.0`".
std::string describe_number(const Number& number);

// "string " and the content in double quotes, with quotes, backslashes and control characters
// (C0, DEL and C1) escaped.
std::string describe_string(std::string_view content);

// The shortest decimal form that reads back as the same double, with ".0" after a whole number
// and exponent form from 1e16 up and below 1e-4 ("1e20", "1e-5", "1.5e-7").
std::string format_double(double value);

std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);

}  // namespace lq::json
