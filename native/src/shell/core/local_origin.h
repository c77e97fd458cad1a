// Our own local origin, from which the embedded pages are served.
#pragma once

#include <string_view>

namespace lq::shell {

inline constexpr std::string_view kLocalScheme = "app";
inline constexpr std::string_view kLocalOrigin = "app://localhost";

// True for a URI of our own local origin ("app://localhost", "app://localhost/...").
bool is_local_origin_uri(std::string_view uri);

// The request path of a local URI's path part: "" and "/" ask for the page.
std::string_view page_request_path(std::string_view path);

}  // namespace lq::shell
