/*
 * Pairs a page script that posts the computed colour-scheme of the page's body, or of its root
 * element, with a native handler that turns that text into GTK's prefer-dark-theme setting for the
 * view's widgets. The script watches class and style changes on the root and the body, and it
 * posts only when the text differs from the last one it sent. The native side ignores messages
 * from pages off the local origin and messages that are not strings. It writes the setting only
 * when the value changes.
 */
#include "shell/webkit/color_scheme.h"

#include <string>
#include <string_view>

#include "shell/core/local_origin.h"

namespace lq::shell::webkit {
namespace {

// Must match the messageHandlers member that the script reads, since the script spells the name
// out literally.
constexpr const char* kHandlerName = "larkhollowColorScheme";

constexpr const char* kScript = R"JS((() => {
  let told = null;
  const tell = () => {
    const channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.larkhollowColorScheme;
    const element = document.body || document.documentElement;
    if (!channel || !element) return;
    const scheme = getComputedStyle(element).colorScheme || '';
    if (scheme === told) return;
    told = scheme;
    channel.postMessage(scheme);
  };
  const watch = () => {
    const observer = new MutationObserver(tell);
    const options = { attributes: true, attributeFilter: ['class', 'style'] };
    observer.observe(document.documentElement, options);
    if (document.body) observer.observe(document.body, options);
    tell();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch);
  else watch();
  window.addEventListener('load', tell);
})();)JS";

// "dark" or "only dark": the page is dark whatever the system prefers. Anything else ("light",
// "normal", "light dark") leaves GTK's own light theme.
bool is_dark_scheme(std::string_view scheme) {
    // For example, "only dark" gives true, while "light dark" gives false because it also contains
    // "light", and an empty scheme gives false.
    return scheme.find("dark") != std::string_view::npos && scheme.find("light") == std::string_view::npos;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    const char* uri = webkit_web_view_get_uri(view);
    // The origin is checked on every message because the view may have navigated away from the
    // local origin after the script was injected.
    if (uri == nullptr || !is_local_origin_uri(uri) || !jsc_value_is_string(message)) return;
    char* text = jsc_value_to_string(message);
    const bool dark = text != nullptr && is_dark_scheme(text);
    g_free(text);
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
    gboolean now = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &now, nullptr);
    // The setting is written only when it changes, so repeated equal messages leave GTK's settings
    // untouched.
    if ((now != FALSE) != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

}  // namespace

const char* color_scheme_script() { return kScript; }

void follow_page_color_scheme(WebKitUserContentManager* manager, WebKitWebView* view) {
    webkit_user_content_manager_register_script_message_handler(manager, kHandlerName);
    const std::string signal = std::string("script-message-received::") + kHandlerName;
    // Disconnected when the view goes.
    g_signal_connect_object(manager, signal.c_str(), G_CALLBACK(on_message), view, static_cast<GConnectFlags>(0));
}

}  // namespace lq::shell::webkit
