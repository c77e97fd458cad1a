#include "lib/app/setup_app.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "lib/commands/db_state.h"
#include "lib/commands/open_database.h"

namespace lq::app {
namespace {

[[noreturn]] void stop(std::string_view message, const std::string& cause) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(message.size()), message.data(), cause.c_str());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

}  // namespace

void setup_app(shell::AppHandle& app) {
    auto folder = app.app_data_dir();
    if (!folder) stop("Failed to get app data dir", folder.error());

    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (!error && !std::filesystem::is_directory(*folder, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) stop("Failed to create app data dir", error.message());

    auto connection = open_database((*folder / "larkhollow.db").string());
    if (!connection) stop(connection.error().message, connection.error().cause);

    app.manage(std::make_unique<DbState>(std::move(*connection)));
}

}  // namespace lq::app
