#include "lib/app/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "common/memory/freed_memory_reuse.h"
#include "lib/commands/dispatch.h"
#include "lib/app/setup_app.h"
#include "lib/app/startup_stop.h"
#include "shell/core/manifest.h"
#include "shell/core/startup_thread.h"
#include "shell/pages/page_table.h"
#include "shell/webkit/dialog_extension.h"
#include "shell/webkit/builder.h"

namespace lq::app {
namespace {

constexpr std::size_t kManifestStackSize = 0x800000;  // 8 MiB

// Builds the manifest on a thread of its own with an 8 MiB stack and waits for it.
shell::GeneratedContext build_manifest(shell::EmbeddedPages pages) {
    std::optional<shell::GeneratedContext> context;
    auto built = shell::run_on_startup_thread("gen-manifest", kManifestStackSize, [&] {
        context.emplace(shell::build_generated_context(std::move(pages)));
    });
    if (!built) {
        if (built.error().kind == shell::StartupThreadFailure::Kind::cannot_start) {
            stop_at_startup("unable to create thread with 8MiB stack: " + built.error().cause);
        }
        std::fprintf(stderr, "the generated manifest failed during its creation: %s\n", built.error().cause.c_str());
        std::fflush(stderr);
        std::_Exit(101);
    }
    return std::move(*context);
}

void run_with(bool automation) {
    // A tuning only: with the allocator's defaults everything works the same, more slowly.
    (void)memory::keep_freed_memory_for_reuse();
    shell::webkit::Builder builder;

    auto dialog = shell::webkit::dialog_extension();
    if (!dialog) stop_at_startup("failed to build the dialog extension: " + dialog.error());
    builder.extension(std::move(*dialog));

    builder.setup(setup_app);
    builder.command_handler([](shell::Invocation& invocation, shell::StateRegistry& states) {
        return dispatch_command(invocation, states) == Handled::yes;
    });
    builder.allow_automation(automation);

    auto context = build_manifest(shell::embedded_page_table());

    auto ran = builder.run(std::move(context));
    if (!ran) stop_at_startup("error while running the application: " + ran.error());
    // A start that found the program already running on its data folder has handed over to it
    // without touching the database; it ends normally, saying so.
    if (ran->handed_over) {
        std::fprintf(stderr, "%s\n", ran->handed_over->c_str());
        std::fflush(stderr);
    }
    std::exit(EXIT_SUCCESS);
}

}  // namespace

void run() { run_with(false); }

void run_under_webdriver() { run_with(true); }

}  // namespace lq::app
