// What the setup step receives: the manifest, the state registry and the data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/expected.h"
#include "shell/core/app_data_dir.h"
#include "shell/core/generated_context.h"
#include "shell/core/state_registry.h"

namespace lq::shell {

class AppHandle {
public:
    AppHandle(const GeneratedContext& context, StateRegistry& states) : context_(context), states_(states) {}

    // The per-user application-data folder joined with the manifest's identifier.
    Expected<std::filesystem::path, std::string> app_data_dir() const {
        return resolve_app_data_dir(context_.identity.identifier);
    }

    // Keeps a shared state by its type for the rest of the process.
    template <class T>
    bool manage(std::unique_ptr<T> value) {
        return states_.manage(std::move(value));
    }

private:
    const GeneratedContext& context_;
    StateRegistry& states_;
};

// The application's setup step: called once on the main thread, after the windows exist and
// before any invocation is served.
using SetupStep = std::function<void(AppHandle&)>;

}  // namespace lq::shell
