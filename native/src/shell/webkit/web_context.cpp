/*
 * Builds the web context that the window's web view runs in. Website data and cache go either to
 * two subfolders of the data folder or, with no folder, into memory only. A handler for the local
 * scheme answers each request from the embedded pages, which it reaches through a raw pointer held
 * by the context. Requests from any other origin, or for paths the pages cannot serve, end with a
 * not-found error.
 */
#include "shell/webkit/web_context.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/core/local_origin.h"

namespace lq::shell::webkit {
namespace {

// Every failure is reported under G_IO_ERROR_NOT_FOUND, whatever its cause, with `text` as the
// error's message.
void finish_with_error(WebKitURISchemeRequest* request, const std::string& text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve_local_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& pages = *static_cast<const EmbeddedPages*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // The handler runs for every URI of the scheme, so any URI that is_local_origin_uri rejects is
    // refused before its path is looked at.
    if (uri == nullptr || !is_local_origin_uri(uri)) {
        finish_with_error(request, "not our origin");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is served as the root "/".
    auto served = pages.serve(path != nullptr ? path : "/");
    if (!served) {
        finish_with_error(request, served.error());
        return;
    }
    const auto& file = *served;
    // g_bytes_new copies the body, and the stream keeps its own reference, so ours is dropped at
    // once.
    GBytes* bytes = g_bytes_new(file.body.data(), file.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(file.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), file.mime_type.c_str());
    // The header too, or fetch() sees no Content-Type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", file.mime_type.c_str());
    // Content-Length is the body size written in decimal: a body of 1234 bytes sends "1234".
    soup_message_headers_append(headers, "Content-Length", std::to_string(file.body.size()).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(const std::optional<std::filesystem::path>& data_dir,
                                              const EmbeddedPages& pages, bool automation) {
    // With a data folder of /data, website data goes to /data/webview and cache to
    // /data/webview-cache; without one, nothing reaches the disk.
    GObjectPtr<WebKitWebsiteDataManager> data_manager(
        data_dir ? webkit_website_data_manager_new("base-data-directory", (*data_dir / "webview").c_str(),
                                                   "base-cache-directory", (*data_dir / "webview-cache").c_str(),
                                                   nullptr)
                 : webkit_website_data_manager_new_ephemeral());
    GObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), nullptr)));

    const std::string scheme(kLocalScheme);
    // The pages go in as user data with no destroy function, so the context never frees them; the
    // const_cast only fits the gpointer type, and serve_local_request reads them as const.
    webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_local_request,
                                           const_cast<EmbeddedPages*>(&pages), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    // Registered as secure and CORS-enabled, so WebKit treats pages of this scheme as a secure
    // origin that takes part in CORS.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    webkit_web_context_set_automation_allowed(context.get(), automation ? TRUE : FALSE);
    return context;
}

}  // namespace lq::shell::webkit
