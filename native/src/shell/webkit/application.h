// The running application: the manifest, the shared state, the router and the one window.
#pragma once

#include <webkit2/webkit2.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/app_handle.h"
#include "shell/core/generated_context.h"
#include "shell/core/instance_lock.h"
#include "shell/core/router.h"
#include "shell/core/state_registry.h"
#include "shell/webkit/extension.h"
#include "shell/webkit/gobject_ptr.h"
#include "shell/webkit/page_dialogs.h"
#include "shell/webkit/run_end.h"

namespace lq::shell::webkit {

class Bridge;
class PageRecovery;

class Application {
public:
    Application(GeneratedContext context, std::vector<Extension> extensions, SetupStep setup,
                CommandHandler command_handler, bool automation);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the GTK main loop until the window is closed; first claims the data folder, and
    // hands over to the program that holds it instead when there is one.
    Expected<RunEnd, std::string> run();

private:
    static gboolean on_loop_started(gpointer self);
    static void on_window_destroyed(GtkWidget* window, gpointer self);
    static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession* session, gpointer self);
    static void on_view_close(WebKitWebView* view, gpointer self);

    Expected<void, std::string> create_window(const WindowConfig& config);
    void register_builtins();

    GeneratedContext context_;
    // Declared before the shared state so that it is released after it (the database closed).
    std::optional<InstanceLock> instance_lock_;
    StateRegistry states_;
    Router router_;
    std::vector<Extension> extensions_;
    SetupStep setup_;
    bool automation_;
    std::string bridge_token_;
    // The OpenGL renderer that the page would draw with, asked on a thread of its own while the
    // window is being made; awaited before the web view's settings are made.
    std::future<Expected<std::string, std::string>> opengl_renderer_;

    GObjectPtr<WebKitWebContext> web_context_;
    GObjectPtr<WebKitUserContentManager> content_manager_;
    GtkWidget* window_ = nullptr;          // owned by GTK once shown; destroyed when closed
    WebKitWebView* view_ = nullptr;        // owned by the window
    std::unique_ptr<Bridge> bridge_;
    PageDialogs page_dialogs_;  // the dialogs that the page has open
    std::unique_ptr<PageRecovery> page_recovery_;
    std::optional<std::string> failure_;
};

}  // namespace lq::shell::webkit
