// Random identifiers for students, subjects and cards.
#pragma once

#include <string>

namespace lq::crypto {

// A version-4 UUID from the operating system's cryptographic random source, written as 36
// lower-case hexadecimal characters in groups of 8-4-4-4-12 joined by hyphens.
std::string new_uuid_v4();

}  // namespace lq::crypto
