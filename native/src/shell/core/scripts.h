// The start-up scripts run in every page of our origin before the page's own script.
#pragma once

#include <string>
#include <string_view>

namespace lq::shell {

// The name under which the web view's message handler receives invocations.
inline constexpr std::string_view kBridgeHandlerName = "larkhollow";

// Stands in the global script interface for the per-run token that the web-view backend puts
// there, so that only the script it injected can send invocations.
inline constexpr std::string_view kBridgeTokenPlaceholder = "@LQ_BRIDGE_TOKEN@";

// The shell's global script interface: creates `window.larkhollow` with `invoke(command, args)`,
// a promise resolved with the reply or rejected with the bare error text. The native side answers
// with JSON text (the reply's, or the error text encoded as a JSON string), which it decodes.
std::string global_script_interface();

// The dialog extension's part of the object: `dialog.open`, `.save`, `.message`, `.ask`, `.confirm`.
std::string dialog_api_script();

// The dialog extension's own start-up script: `window.alert` and `window.confirm` become native
// message dialogs (confirm answers with a promise).
std::string dialog_extension_init_script();

// The script with its token placeholder replaced.
std::string with_bridge_token(std::string script, std::string_view token);

}  // namespace lq::shell
