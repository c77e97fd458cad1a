// The MIME type the local origin serves a file with.
#pragma once

#include <string>
#include <string_view>

namespace lq::shell {

// The MIME type for a file path, by its extension.
std::string mime_type_for(std::string_view path);

}  // namespace lq::shell
