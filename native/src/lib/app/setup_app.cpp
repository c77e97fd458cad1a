/*
 * Prepares the application's data folder, opens the database file inside it and hands its
 * connection, wrapped in DbState, to the application's state registry. Each failing step stops
 * start-up with a "message: cause" line.
 */
#include "lib/app/setup_app.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "lib/commands/db_state.h"
#include "lib/commands/open_database.h"
#include "lib/app/startup_stop.h"

namespace lq::app {
namespace {

// "MESSAGE: CAUSE", the form of every failure of this step.
[[noreturn]] void stop(std::string_view message, const std::string& cause) {
    std::string line(message);
    line += ": ";
    line += cause;
    stop_at_startup(line);
}

}  // namespace

void setup_app(shell::AppHandle& app) {
    auto folder = app.app_data_dir();
    if (!folder) stop("Failed to get app data dir", folder.error());

    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    // A path that already exists but is not a directory is turned into a not_a_directory error. An
    // error from is_directory itself is kept as it is.
    if (!error && !std::filesystem::is_directory(*folder, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) stop("Failed to create app data dir", error.message());

    // The database file sits directly in the data folder. The failure's own message and cause form
    // the stop line.
    auto connection = open_database((*folder / "larkhollow.db").string());
    if (!connection) stop(connection.error().message, connection.error().cause);

    // DbState takes the connection, and the registry owns DbState from here on.
    app.manage(std::make_unique<DbState>(std::move(*connection)));
}

}  // namespace lq::app
