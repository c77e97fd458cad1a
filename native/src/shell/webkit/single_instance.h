// One running program per data folder, on the GTK side: claiming the folder before anything
// (the web view's storage, the database) touches it, leaving where the window is for a later
// start, and, in a later start, handing over to the running program: its window is brought to
// the front where the desktop allows it (an X11 window manager that takes _NET_ACTIVE_WINDOW),
// else a message says that the program is already running.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shell/core/instance_lock.h"

namespace lq::shell::webkit {

struct FolderClaim {
    std::optional<InstanceLock> lock;  // held for the life of the process when it was taken
    bool held_elsewhere = false;       // another running process holds the folder
    bool brought_to_front = false;     // and its window was brought to the front
    // Set when the folder is there but no lock of it can be taken at all: this start must not
    // go on, since nothing would keep a second program off the same database. Says why.
    std::optional<std::string> failure;
};

// Creates `folder` if need be and takes its lock, noting at once that this program is starting.
// Where another program holds it, that one's note is followed: a holder that is starting is
// waited for until its window can be brought to the front, one that is closing until it has
// gone (then the lock is taken), each for a while at most. When the folder cannot be made (a
// file in its place, say), there is neither a lock nor a failure: the setup step stops the
// start with its own message before anything uses the folder.
FolderClaim claim_data_folder(const std::filesystem::path& folder);

// Notes `window` (once shown) in the lock, for a later start to bring it to the front.
void note_window(InstanceLock& lock, GtkWidget* window);

// Notes that the window is gone and the process is ending: a start now waits for it.
void note_closing(InstanceLock& lock);

// In a start whose claim found `folder` held: unless the running window was brought to the
// front, shows a message saying that `display_name` is already running and waits until it is
// dismissed. Returns the line that says which of the two was done.
std::string hand_over_to_running_instance(const FolderClaim& claim, const std::filesystem::path& folder,
                                          const std::string& display_name);

}  // namespace lq::shell::webkit
