/*
 * Builds the start-up scripts as JavaScript source text. The global interface carries a
 * placeholder, and `with_bridge_token` puts the run's token in its place. The dialog script takes
 * the dialog command keys from `dialog_command_key`. Each script returns early when the object it
 * would add already exists, or when the object it extends is missing. So the extension's init
 * script does nothing unless the dialog script has already run in the page.
 */
#include "shell/core/scripts.h"

#include "shell/core/dialog_commands.h"

namespace lq::shell {

std::string global_script_interface() {
    // `window.larkhollow` is defined as non-writable and non-configurable, so the page cannot
    // replace `invoke`. A rejection text is decoded from JSON only when it starts with a double
    // quote and parses to a string; any other text is passed on unchanged.
    return R"JS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'larkhollow')) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.larkhollow;
  var token = '@LQ_BRIDGE_TOKEN@';
  function bareText(error) {
    if (error !== null && typeof error === 'object' && 'message' in error) return error.message;
    return error;
  }
  // The native side rejects with its error text encoded as a JSON string, which keeps a text
  // holding a NUL whole; any other rejection is passed on as its own text.
  function errorText(error) {
    var text = String(bareText(error));
    if (text.charAt(0) === '"') {
      try {
        var decoded = JSON.parse(text);
        if (typeof decoded === 'string') return decoded;
      } catch (ignored) {}
    }
    return text;
  }
  function invoke(command, args) {
    var text;
    try {
      text = JSON.stringify({ token: token, command: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(bareText(error)));
    }
    if (!channel) return Promise.reject('the native side is not reachable from this page');
    // A reply arrives as its JSON text: parsed here, its members keep the order they were written in.
    return Promise.resolve(channel.postMessage(text)).then(function (reply) { return JSON.parse(reply); },
      function (error) { throw errorText(error); });
  }
  Object.defineProperty(window, 'larkhollow', {
    value: { invoke: invoke },
    writable: false, enumerable: false, configurable: false
  });
})();
)JS";
}

namespace {

// A line of script that sets `variable` to the key of a dialog command, in single quotes (the
// keys hold no quote or backslash).
std::string key_line(std::string_view variable, std::string_view command) {
    // For example, `key_line("openKey", kOpenDialogCommand)` yields the line `  var openKey = '` +
    // that command's key + `';` followed by a newline, indented to sit inside the script's
    // function.
    return "  var " + std::string(variable) + " = '" + dialog_command_key(command) + "';\n";
}

}  // namespace

// The script is joined from two literals with the three key lines between them. `frozen` turns
// undefined or null options into `{}` and freezes any object. `messageArgs` takes a string in
// place of options as the title and sends each absent field as null. `message` drops the reply and
// resolves with undefined.
std::string dialog_api_script() {
    return R"JS((function () {
  'use strict';
  var shell = window.larkhollow;
  if (!shell || shell.dialog) return;
  var invoke = shell.invoke;
)JS" + key_line("openKey", kOpenDialogCommand) +
           key_line("saveKey", kSaveDialogCommand) + key_line("messageKey", kMessageDialogCommand) + R"JS(  function frozen(options) {
    if (options === undefined || options === null) options = {};
    if (typeof options === 'object') Object.freeze(options);
    return options;
  }
  function messageArgs(message, options, buttons) {
    var o = typeof options === 'string' ? { title: options } : (options || {});
    return {
      message: String(message),
      title: o.title === undefined ? null : o.title,
      kind: o.kind === undefined ? null : o.kind,
      okLabel: o.okLabel === undefined ? null : o.okLabel,
      cancelLabel: o.cancelLabel === undefined ? null : o.cancelLabel,
      buttons: buttons
    };
  }
  Object.defineProperty(shell, 'dialog', {
    value: Object.freeze({
      open: function (options) { return invoke(openKey, { options: frozen(options) }); },
      save: function (options) { return invoke(saveKey, { options: frozen(options) }); },
      message: function (message, options) {
        return invoke(messageKey, messageArgs(message, options, 'Ok')).then(function () {});
      },
      ask: function (message, options) {
        return invoke(messageKey, messageArgs(message, options, 'YesNo'));
      },
      confirm: function (message, options) {
        return invoke(messageKey, messageArgs(message, options, 'OkCancel'));
      }
    }),
    writable: false, enumerable: true, configurable: false
  });
})();
)JS";
}

// `alert` does not wait for the dialog. `confirm` returns the promise from `dialog.confirm` rather
// than a boolean. Both turn an undefined message into an empty text.
std::string dialog_extension_init_script() {
    return R"JS((function () {
  'use strict';
  var shell = window.larkhollow;
  if (!shell || !shell.dialog) return;
  var dialog = shell.dialog;
  window.alert = function (message) { dialog.message(String(message === undefined ? '' : message)); };
  window.confirm = function (message) { return dialog.confirm(String(message === undefined ? '' : message)); };
})();
)JS";
}

// The search resumes just past the inserted token, so a token that itself holds the placeholder is
// not replaced again. Every placeholder is replaced, for example both of two.
std::string with_bridge_token(std::string script, std::string_view token) {
    for (auto at = script.find(kBridgeTokenPlaceholder); at != std::string::npos;
         at = script.find(kBridgeTokenPlaceholder, at + token.size())) {
        script.replace(at, kBridgeTokenPlaceholder.size(), token);
    }
    return script;
}

}  // namespace lq::shell
