// How a value found in the text is named in "invalid type" and "invalid value" messages.
#pragma once

#include <string>
#include <string_view>

#include "json/scalars.h"

namespace lq::json {

// "integer `5`", "integer `-5`" or "floating point `1.0`".
std::string describe_number(const Number& number);

// "string " and the content in double quotes, escaped.
std::string describe_string(std::string_view content);

// The shortest decimal form that reads back as the same double, with ".0" after a whole number
// and exponent form ("1e20", "1.5e-7") for very large or very small magnitudes.
std::string format_double(double value);

std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);

}  // namespace lq::json
