/*
 * Resolves the per-user data folder. An absolute XDG_DATA_HOME wins; otherwise an absolute HOME or
 * the password database's home for the current user is used, with .local/share below it. The
 * environment and home-folder lookups are passed in, and the one-argument overload supplies getenv
 * and getpwuid_r.
 */
#include "shell/core/app_data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace lq::shell {
namespace {

bool usable(const std::optional<std::string>& value) {
    // Relative values are invalid by the XDG rules and are ignored.
    return value && !value->empty() && value->front() == '/';
}

std::optional<std::string> password_database_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it reports no limit, and 16384 bytes is then used as the buffer
    // size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An error, no entry for the user id, or an entry without a home directory all give nullopt.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

}  // namespace

Expected<std::filesystem::path, std::string> resolve_app_data_dir(
    std::string_view identifier, const EnvironmentLookup& environment,
    const std::function<std::optional<std::string>()>& home_folder) {
    if (auto data_home = environment("XDG_DATA_HOME"); usable(data_home)) {
        return std::filesystem::path(*data_home) / identifier;
    }
    auto home = environment("HOME");
    // A HOME that is unset, empty or relative falls back to home_folder, whose answer must also be
    // absolute.
    if (!usable(home)) home = home_folder();
    if (!usable(home)) return unexpected(std::string("no home folder is known for the current user"));
    // E.g. HOME=/home/a and identifier x give /home/a/.local/share/x.
    return std::filesystem::path(*home) / ".local" / "share" / identifier;
}

Expected<std::filesystem::path, std::string> resolve_app_data_dir(std::string_view identifier) {
    return resolve_app_data_dir(
        identifier,
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        password_database_home);
}

}  // namespace lq::shell
