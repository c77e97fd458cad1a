// Reading a whole file as UTF-8 text.
#pragma once

#include <string>

#include "common/expected.h"
#include "common/text/text_buffer.h"

namespace lq::files {

// The file's whole content, into `content` (its memory is reused; after a failure it is empty).
// Errors: the OS message with its number ("Is a directory (os error 21)"; a file too large for
// the memory left gives that of ENOMEM, "Cannot allocate memory (os error 12)"), "not a regular file
// (named pipe)" (or socket, character device, block device) for anything else that is not a
// regular file, which is never opened for reading, or "stream did not contain valid UTF-8" when
// the content is not strict UTF-8.
Expected<void, std::string> read_utf8_file(const std::string& path, text::TextBuffer& content);

// The same for `path` taken relative to the open folder `folder` (or, like openat(), as it is
// when it is absolute or `folder` is AT_FDCWD): a file whose full path would be too long to
// name can still be read this way.
Expected<void, std::string> read_utf8_file_at(int folder, const std::string& path,
                                              text::TextBuffer& content);

}  // namespace lq::files
