// Reading a whole file as UTF-8 text.
#pragma once

#include <string>

#include "common/expected.h"
#include "common/text/text_buffer.h"

namespace lq::files {

// The file's whole content, into `content` (its memory is reused; after a failure it is empty).
// Errors: the OS message with its number ("Is a directory (os error 21)"), "not a regular file
// (named pipe)" (or socket, character device, block device) for anything else that is not a
// regular file, which is never opened for reading, or "stream did not contain valid UTF-8" when
// the content is not strict UTF-8.
Expected<void, std::string> read_utf8_file(const std::string& path, text::TextBuffer& content);

}  // namespace lq::files
