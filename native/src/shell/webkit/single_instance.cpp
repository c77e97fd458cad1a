#include "shell/webkit/single_instance.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <sstream>
#include <system_error>

#include "shell/webkit/message_box.h"

namespace lq::shell::webkit {
namespace {

// How long a start waits for the running program to close, or to show its window.
constexpr auto kHolderWait = std::chrono::seconds(30);

// The notes a holder keeps in the lock file, one line each. "starting" is written the moment
// the lock is taken, so that whatever an earlier run left there is gone before a later start
// can read it; then the window's note (or "running" where no window can be brought forward);
// "closing" once the window is gone.
constexpr std::string_view kStartingNote = "starting\n";
constexpr std::string_view kRunningNote = "running\n";
constexpr std::string_view kClosingNote = "closing\n";
constexpr std::string_view kWindowNote = "window x11";  // then the display's name and the XID

// The note's first line, with its line end: what is left after it is a longer note's end
// while the holder replaces it by a shorter one.
std::string first_line(const std::string& note) {
    const std::size_t end = note.find('\n');
    return end == std::string::npos ? note : note.substr(0, end + 1);
}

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

enum class Activation {
    done,
    no_such_window,  // the note names a window that is not there (any more)
    impossible,      // not X11, not the window's display, or no window manager that takes it
};

// Asks the window manager to activate `window` (which raises it, and shows it again when it
// was minimised), as a pager or task bar would.
Activation ask_window_manager_to_activate(const X11Window& window) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return Activation::impossible;
    if (window.display != gdk_display_get_name(display)) return Activation::impossible;
    GdkScreen* screen = gdk_display_get_default_screen(display);
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"))) {
        return Activation::impossible;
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
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    if (!exists) return Activation::no_such_window;
    return failed ? Activation::impossible : Activation::done;
}

// Leaves `note` in the lock for a later start. Where it cannot be written, write_note leaves the
// lock file empty instead: a later start then finds no note to follow, neither one to wait on
// nor a window to bring forward, and says that the program is already running, which holds
// whatever this program is doing. The cause shows among GLib's debug messages.
void leave_note(InstanceLock& lock, std::string_view note) {
    if (auto written = lock.write_note(note); !written) {
        const std::string line(note.substr(0, note.find('\n')));
        g_debug("the note \"%s\" could not be left in the instance lock: %s", line.c_str(),
                written.error().c_str());
    }
}

void show_already_running(const std::string& display_name) {
    GtkWidget* dialog = new_message_box(nullptr, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, display_name,
                                        display_name + " is already running.",
                                        "Only one copy of the program can work on its data at a time. Use the "
                                        "window that is already open.");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace

FolderClaim claim_data_folder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    FolderClaim claim;
    // While the folder is held, the holder's note decides: a holder that is starting or closing
    // is waited for (its window comes, or its lock goes); a window is brought to the front; a
    // note that names a window that is not there is one that an ended run left and that the
    // holder is about to replace, so it is read again. Anything else ends the wait.
    auto keep_waiting = [&] {
        const std::string note = first_line(InstanceLock::read_note(folder));
        if (note == kStartingNote || note == kClosingNote) return true;
        if (auto window = window_in(note)) {
            switch (ask_window_manager_to_activate(*window)) {
                case Activation::done:
                    claim.brought_to_front = true;
                    return false;
                case Activation::no_such_window:
                    return true;
                case Activation::impossible:
                    return false;
            }
        }
        return false;
    };
    auto lock = InstanceLock::acquire_before(folder, std::chrono::steady_clock::now() + kHolderWait, keep_waiting);
    if (lock) {
        leave_note(*lock, kStartingNote);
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
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) {
        leave_note(lock, kRunningNote);
        return;
    }
    GdkDisplay* display = gdk_window_get_display(gdk_window);
    std::string note(kWindowNote);
    note += " ";
    note += gdk_display_get_name(display);
    note += " " + std::to_string(gdk_x11_window_get_xid(gdk_window)) + "\n";
    leave_note(lock, note);
}

void note_closing(InstanceLock& lock) { leave_note(lock, kClosingNote); }

std::string hand_over_to_running_instance(const FolderClaim& claim, const std::filesystem::path& folder,
                                          const std::string& display_name) {
    const std::string running = display_name + " is already running on " + folder.string();
    if (claim.brought_to_front) return running + "; its window was brought to the front";
    show_already_running(display_name);
    return running + "; said so in a message";
}

}  // namespace lq::shell::webkit
