/*
 * Drives the one-window WebKitGTK shell. The constructor registers each extension command with the
 * router. `run` names the program, starts the OpenGL probe in the background and opens the
 * display. It then claims the data folder, or hands over to the running instance, before building
 * the web context. Finally it queues `on_loop_started` and enters the GTK loop. That callback
 * creates the window, which gets its scripts, bridge, settings and page recovery, and then runs
 * the setup step. Destroying the window quits the loop, and `run` returns any failure stored
 * meanwhile.
 */
#include "shell/webkit/application.h"

#include <cstdio>
#include <future>
#include <utility>

#include "common/crypto/random_hex.h"
#include "shell/core/local_origin.h"
#include "shell/core/permissions.h"
#include "shell/core/scripts.h"
#include "shell/core/software_renderer.h"
#include "shell/webkit/bridge.h"
#include "shell/webkit/color_scheme.h"
#include "shell/webkit/navigation.h"
#include "shell/webkit/opengl_probe.h"
#include "shell/webkit/page_recovery.h"
#include "shell/webkit/printing.h"
#include "shell/webkit/single_instance.h"
#include "shell/webkit/web_context.h"
#include "shell/webkit/window_icons.h"

namespace lq::shell::webkit {
namespace {

// 128 random bits: the token of our injected script.
constexpr std::size_t kBridgeTokenBytes = 16;

void add_start_up_script(WebKitUserContentManager* manager, const std::string& source) {
    static const char* const our_origin[] = {"app://localhost/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, our_origin, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

// A fresh token of 16 random bytes, in hex, is drawn for every Application. It is later written
// into the global interface script and handed to the bridge.
Application::Application(GeneratedContext context, std::vector<Extension> extensions, SetupStep setup,
                         CommandHandler command_handler, bool automation)
    : context_(std::move(context)),
      router_(context_.permissions, states_),
      extensions_(std::move(extensions)),
      setup_(std::move(setup)),
      automation_(automation),
      bridge_token_(crypto::random_hex(kBridgeTokenBytes)) {
    router_.set_command_handler(std::move(command_handler));
    register_builtins();
}

// Handlers tied to `this` are disconnected first, so destroying the window does not run
// `on_window_destroyed` against an Application being destroyed.
Application::~Application() {
    if (window_ != nullptr) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
    }
}

// Each lambda keeps a reference into `extensions_`, so that vector must not change after this
// point. `window_` is read at call time, so a command that arrives with no window gets a null
// parent. If two commands share a key, the first one registered stays.
void Application::register_builtins() {
    for (auto& extension : extensions_) {
        for (auto& [name, command] : extension.commands) {
            router_.add_builtin(built_in_key(extension.name, name),
                                [this, &command](Invocation& invocation, const CallerContext&) {
                                    command(invocation, DialogPlace{window_ != nullptr ? GTK_WINDOW(window_) : nullptr,
                                                                    page_dialogs_});
                                });
        }
    }
}

Expected<RunEnd, std::string> Application::run() {
    // The window's class and the desktop entry's name are the identifier.
    g_set_prgname(context_.identity.identifier.c_str());
    g_set_application_name(context_.identity.display_name.c_str());
    // Asked beside GTK's start-up and the web context's, which take longer.
    opengl_renderer_ = std::async(std::launch::async, opengl_renderer);
    if (!gtk_init_check(nullptr, nullptr)) return unexpected(std::string("cannot open the display"));

    // The data folder is claimed before anything uses it: the web view keeps its storage there
    // and the setup step opens the database there. A second start goes no further.
    auto data_dir = resolve_app_data_dir(context_.identity.identifier);
    // Without a data directory nothing is claimed, and the web context is made without one.
    if (data_dir) {
        FolderClaim claim = claim_data_folder(*data_dir);
        // A second start hands over and returns here, before any web context or window exists.
        if (claim.held_elsewhere) {
            return RunEnd{hand_over_to_running_instance(claim, *data_dir, context_.identity.display_name)};
        }
        if (claim.failure) return unexpected(std::move(*claim.failure));
        instance_lock_ = std::move(claim.lock);
    }
    web_context_ = make_web_context(data_dir ? std::optional(*data_dir) : std::nullopt, context_.pages, automation_);
    if (automation_) {
        g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
    }

    // High idle priority makes window creation the first thing the loop does.
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, on_loop_started, this, nullptr);
    gtk_main();
    // `failure_` may have been set by `on_loop_started` or by page recovery's failure callback.
    if (failure_) return unexpected(*failure_);
    return RunEnd{};
}

gboolean Application::on_loop_started(gpointer data) {
    auto* self = static_cast<Application*>(data);
    // Stops at the first window that cannot be made; a second window config always fails here.
    for (const auto& config : self->context_.windows) {
        if (auto created = self->create_window(config); !created) {
            self->failure_ = created.error();
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        }
    }
    if (self->setup_) {
        // The setup step runs only after every window has been created.
        AppHandle handle(self->context_, self->states_);
        self->setup_(handle);
    }
    return G_SOURCE_REMOVE;
}

Expected<void, std::string> Application::create_window(const WindowConfig& config) {
    if (window_ != nullptr) return unexpected("only one window is supported, and " + config.label + " is a second");

    // Each window gets a new content manager, with scripts added in this order: the context's
    // scripts with the token filled in, then each extension's init script, then the colour-scheme
    // script.
    content_manager_.reset(webkit_user_content_manager_new());
    for (const auto& script : context_.scripts) {
        add_start_up_script(content_manager_.get(), with_bridge_token(script, bridge_token_));
    }
    for (const auto& extension : extensions_) {
        if (!extension.init_script.empty()) add_start_up_script(content_manager_.get(), extension.init_script);
    }
    add_start_up_script(content_manager_.get(), color_scheme_script());

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                         "user-content-manager", content_manager_.get(),
                                         "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
    bridge_ = std::make_unique<Bridge>(router_, bridge_token_, config.label);
    bridge_->attach(content_manager_.get(), view_);
    follow_page_color_scheme(content_manager_.get(), view_);
    keep_on_local_origin(view_);
    print_with_dialog(view_, page_dialogs_);

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_javascript(settings, config.scripts_disabled ? FALSE : TRUE);
    webkit_settings_set_enable_html5_local_storage(settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation_ ? TRUE : FALSE);
    // The web process paints and composites with OpenGL only where a graphics processor does that
    // work. A software renderer (Mesa's, under Xvfb, in a virtual machine, on a computer without a
    // working graphics driver) crashes the web process under heavy use, so there it draws the
    // page in its own memory, as it does where no OpenGL can be had at all. The page looks the
    // same, but for the overlays' blur of what lies behind them, which the engine draws only when
    // it composites: there they shade it alone.
    const auto renderer = opengl_renderer_.get();
    if (!renderer || is_software_renderer(*renderer)) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, config.title.c_str());
    // Only the default size is set, so a window that is maximized or made fullscreen below still
    // comes back to this size when restored.
    gtk_window_set_default_size(window, config.width, config.height);
    gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(window, config.closable ? TRUE : FALSE);
    gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_keep_below(window, config.always_on_bottom ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_accept_focus(window, config.focusable ? TRUE : FALSE);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    set_window_icons(window, context_.window_icon);
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);

    // For example, page "index.html" gives `kLocalOrigin` followed by "/index.html".
    const std::string page = std::string(kLocalOrigin) + "/" + config.page;
    webkit_web_view_load_uri(view_, page.c_str());
    // When the page ends, the bridge is told and every open page dialog is closed. A failure
    // reason is stored in `failure_`, which `run` returns after the loop has ended.
    page_recovery_ = std::make_unique<PageRecovery>(
        view_, page, context_.identity.display_name,
        [this] {
            bridge_->page_ended();
            page_dialogs_.close_all();
        },
        [this](std::string reason) { failure_ = std::move(reason); });
    // A hidden window is neither focused nor recorded with the instance lock.
    if (config.visible) {
        gtk_widget_show_all(window_);
        if (config.focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
        if (instance_lock_) note_window(*instance_lock_, window_);
    }
    return {};
}

// Clearing the pointers keeps the destructor from destroying the window a second time; quitting
// the loop lets `run` return.
void Application::on_window_destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<Application*>(data);
    if (self->instance_lock_) note_closing(*self->instance_lock_);
    self->window_ = nullptr;
    self->view_ = nullptr;
    gtk_main_quit();
}

// The page's close request destroys the window, which in turn leads to `on_window_destroyed`.
void Application::on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<Application*>(data);
    if (self->window_ != nullptr) gtk_widget_destroy(self->window_);
}

// `data` is passed on unchanged so the create-web-view handler can reach the Application.
void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "larkhollow-quizzender");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

// `view_` is null if the window was never created or has already been destroyed.
WebKitWebView* Application::on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    // The one window's view was made for automation; the driver takes that one.
    return static_cast<Application*>(data)->view_;
}

}  // namespace lq::shell::webkit
