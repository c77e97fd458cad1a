// The dialog extension's plugin key and its commands: the names under which the extension runs
// them, the permissions allow them, the bridge script invokes them and the command host answers
// them without a dialog.
#pragma once

#include <string>
#include <string_view>

#include "shell/core/permissions.h"

namespace lq::shell {

inline constexpr std::string_view kDialogPlugin = "dialog";

inline constexpr std::string_view kOpenDialogCommand = "open";
inline constexpr std::string_view kSaveDialogCommand = "save";
inline constexpr std::string_view kMessageDialogCommand = "message";

// Every command of the extension, in byte order.
inline constexpr std::string_view kDialogCommands[] = {kMessageDialogCommand, kOpenDialogCommand,
                                                       kSaveDialogCommand};

// The full key of one of them, "plugin:dialog|open" for the open dialog.
inline std::string dialog_command_key(std::string_view command) { return built_in_key(kDialogPlugin, command); }

}  // namespace lq::shell
