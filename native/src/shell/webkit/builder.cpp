/*
 * Collects the extensions, setup step, command handler and automation flag through chained calls
 * that each return the builder, then moves them all into one Application whose run result is
 * handed back.
 */
#include "shell/webkit/builder.h"

#include <utility>

#include "shell/webkit/application.h"

namespace lq::shell::webkit {

Builder& Builder::extension(Extension extension) {
    extensions_.push_back(std::move(extension));
    return *this;
}

Builder& Builder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

Builder& Builder::command_handler(CommandHandler handler) {
    command_handler_ = std::move(handler);
    return *this;
}

Builder& Builder::allow_automation(bool allowed) {
    automation_ = allowed;
    return *this;
}

Expected<RunEnd, std::string> Builder::run(GeneratedContext context) {
    Application application(std::move(context), std::move(extensions_), std::move(setup_),
                            std::move(command_handler_), automation_);
    // The application lives only for this call and is destroyed as soon as run returns.
    return application.run();
}

}  // namespace lq::shell::webkit
