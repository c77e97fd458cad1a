// The per-user application-data folder: $XDG_DATA_HOME (an absolute path), else the home
// folder's .local/share, joined with the application identifier.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace lq::shell {

// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// `home_folder` is asked only when neither XDG_DATA_HOME nor HOME gives an absolute path.
Expected<std::filesystem::path, std::string> resolve_app_data_dir(
    std::string_view identifier, const EnvironmentLookup& environment,
    const std::function<std::optional<std::string>()>& home_folder);

// The same with the process environment and the password database.
Expected<std::filesystem::path, std::string> resolve_app_data_dir(std::string_view identifier);

}  // namespace lq::shell
