#include "shell/core/local_origin.h"

namespace lq::shell {

bool is_local_origin_uri(std::string_view uri) {
    if (!uri.starts_with(kLocalOrigin)) return false;
    const auto rest = uri.substr(kLocalOrigin.size());
    // Anything but the end, a path, a query or a fragment would be another host or a port.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string_view page_request_path(std::string_view path) {
    if (path.empty() || path == "/") return "/index.html";
    return path;
}

}  // namespace lq::shell
