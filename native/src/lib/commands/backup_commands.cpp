// Backup: export to a file (verified by reading it back) and import from one; both answer the
// store's message text unchanged.
#include <string_view>

#include "db/queries/backup.h"
#include "lib/commands/command_frame.h"
#include "lib/commands/commands.h"
#include "shell/core/instance_lock.h"

namespace lq::app::commands {
namespace {

// Files of the program's own data that lie beside the database, besides those SQLite makes.
constexpr std::string_view kOwnFilesBesideTheDatabase[] = {shell::kInstanceLockFileName};

}  // namespace

void export_data(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"filePath"}),
                [](db::Connection& connection, const std::string& file_path) {
                    return db::export_backup(connection, file_path, kOwnFilesBesideTheDatabase);
                });
}

void import_data(shell::Invocation& invocation, shell::StateRegistry& states) {
    run_command(invocation, states, parameters(TextArg{"filePath"}),
                [](db::Connection& connection, const std::string& file_path) {
                    return db::import_backup(connection, file_path);
                });
}

}  // namespace lq::app::commands
