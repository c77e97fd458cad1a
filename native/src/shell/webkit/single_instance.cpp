#include "shell/webkit/single_instance.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <sstream>
#include <system_error>

namespace lq::shell::webkit {
namespace {

// How long a start waits for a program that is closing to end.
constexpr auto kClosingWait = std::chrono::seconds(30);

constexpr std::string_view kClosingNote = "closing\n";
constexpr std::string_view kWindowNote = "window x11";  // then the display's name and the XID

struct X11Window {
    std::string display;
    unsigned long xid = 0;
};

std::optional<X11Window> window_in(const std::string& note) {
    std::istringstream words(note);
    std::string first;
    std::string second;
    X11Window window;
    if (!(words >> first >> second >> window.display >> window.xid) ||
        first + " " + second != kWindowNote || window.xid == 0) {
        return std::nullopt;
    }
    return window;
}

// Asks the window manager to activate `window` (which raises it, and shows it again when it
// was minimised), as a pager or task bar would. False when this display cannot: not X11, not
// the display the window is on, no window manager that takes the request, or no such window.
bool ask_window_manager_to_activate(const X11Window& window) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    if (window.display != gdk_display_get_name(display)) return false;
    GdkScreen* screen = gdk_display_get_default_screen(display);
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"))) {
        return false;
    }
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes{};
    const bool exists = XGetWindowAttributes(x, window.xid, &attributes) != 0;
    if (exists) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.xid;
        event.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // the request comes from the user, as from a pager
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(x, False);
    }
    return gdk_x11_display_error_trap_pop(display) == 0 && exists;
}

void show_already_running(const std::string& display_name) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                               "%s is already running.", display_name.c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "Only one copy of the program can work on its data at a time. Use the window that is "
        "already open.");
    gtk_window_set_title(GTK_WINDOW(dialog), display_name.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace

FolderClaim claim_data_folder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    FolderClaim claim;
    auto lock = InstanceLock::acquire(folder);
    if (!lock && lock.error().held_elsewhere && InstanceLock::read_note(folder) == kClosingNote) {
        lock = InstanceLock::acquire_before(folder, std::chrono::steady_clock::now() + kClosingWait);
    }
    if (lock) {
        claim.lock.emplace(std::move(*lock));
    } else if (lock.error().held_elsewhere) {
        claim.held_elsewhere = true;
    } else if (std::error_code error; std::filesystem::is_directory(folder, error)) {
        claim.failure = "Failed to lock app data dir: " + lock.error().cause +
                        "; without it, a second program could work on the same database";
    }
    return claim;
}

void note_window(InstanceLock& lock, GtkWidget* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return;
    GdkDisplay* display = gdk_window_get_display(gdk_window);
    std::string note(kWindowNote);
    note += " ";
    note += gdk_display_get_name(display);
    note += " " + std::to_string(gdk_x11_window_get_xid(gdk_window)) + "\n";
    lock.write_note(note);
}

void note_closing(InstanceLock& lock) { lock.write_note(kClosingNote); }

std::string hand_over_to_running_instance(const std::filesystem::path& folder,
                                          const std::string& display_name) {
    const std::string running = display_name + " is already running on " + folder.string();
    if (auto window = window_in(InstanceLock::read_note(folder));
        window && ask_window_manager_to_activate(*window)) {
        return running + "; its window was brought to the front";
    }
    show_already_running(display_name);
    return running + "; said so in a message";
}

}  // namespace lq::shell::webkit
