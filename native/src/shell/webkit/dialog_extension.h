// The native dialog extension, "dialog": open and save file dialogs and message dialogs, and
// the start-up script that routes the page's alert and confirm to message dialogs.
//   plugin:dialog|open     {options: {title?, filters?, defaultPath?, multiple?, directory?}} -> path or null
//   plugin:dialog|save     {options: {title?, filters?, defaultPath?}} -> path or null
//   plugin:dialog|message  {message, title?, kind?, buttons?, okLabel?, cancelLabel?} -> true for OK/Yes
#pragma once

#include <string>

#include "common/expected.h"
#include "shell/webkit/extension.h"

namespace lq::shell::webkit {

Expected<Extension, std::string> dialog_extension();

}  // namespace lq::shell::webkit
