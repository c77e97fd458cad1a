// Strict UTF-8 validation: shortest forms only, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace lq::text {

bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed sequence that starts at `p` (of which `available` bytes may be
// read; at least one), or 0 when none does. An ASCII byte is a sequence of one.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t available);

// For a sequence at `p` that is not well-formed: how many of its first bytes could still begin
// one (its lead byte and the continuation bytes that may follow it), 0 when the lead byte
// begins none. The sequence breaks at the byte after them, or ends with the text when they are
// all `available` bytes.
std::size_t utf8_broken_prefix_length(const unsigned char* p, std::size_t available);

}  // namespace lq::text
