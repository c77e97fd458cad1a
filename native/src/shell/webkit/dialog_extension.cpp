/*
 * Provides the dialog extension: open, save and message commands that check the page's JSON
 * arguments, show a GTK native file chooser or a message dialog over the place's window, and
 * answer the invocation's responder from the dialog's response. Every shown dialog carries a
 * heap-allocated pending answer that its response handler owns and that is registered with
 * PageDialogs, so an ended page can close the dialog without an answer. Whichever way it goes, the
 * pending answer's destructor takes it out of PageDialogs. Bad arguments are rejected before any
 * dialog appears.
 */
#include "shell/webkit/dialog_extension.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "shell/core/dialog_commands.h"
#include "shell/core/invalid_args.h"
#include "shell/core/scripts.h"

namespace lq::shell::webkit {
namespace {

// A missing key and an explicit null are treated alike, so {"title": null} falls back to the
// default as if it were absent. A value that is not an object yields nullptr.
const Json* field(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// A value that is present but not a string counts as absent, so {"title": 5} gets the default
// title instead of an error.
std::optional<std::string> text_field(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The "options" argument of open and save: an object, or absent.
Expected<Json, std::string> file_dialog_options(const Invocation& invocation, std::string_view command) {
    // The whole payload must be a JSON object. Its options member may be absent or null, in which
    // case an empty object is used, but otherwise it must be an object.
    const auto* args = std::get_if<Json>(&invocation.payload);
    if (args == nullptr || !args->is_object()) return unexpected(invalid_args_text("options", command, "expected an object"));
    const Json* options = field(*args, "options");
    if (options == nullptr) return Json::object();
    if (!options->is_object()) return unexpected(invalid_args_text("options", command, "expected an object"));
    return *options;
}

// Each filter entry needs an extensions array; a missing name gives an empty filter name, and
// extensions that are not strings are skipped. For "Png" the patterns are *.png and *.PNG, while
// "7z" adds only *.7z because its upper form equals its lower. A failure partway leaves the
// earlier filters already on the chooser.
Expected<void, std::string> add_filters(GtkFileChooser* chooser, const Json& options, std::string_view command) {
    const Json* filters = field(options, "filters");
    if (filters == nullptr) return {};
    if (!filters->is_array()) return unexpected(invalid_args_text("options", command, "filters must be a list"));
    for (const auto& entry : *filters) {
        const Json* extensions = field(entry, "extensions");
        if (!entry.is_object() || extensions == nullptr || !extensions->is_array()) {
            return unexpected(invalid_args_text("options", command, "a filter needs a name and a list of extensions"));
        }
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, text_field(entry, "name").value_or("").c_str());
        for (const auto& extension : *extensions) {
            if (!extension.is_string()) continue;
            std::string lower = extension.get<std::string>();
            std::string upper = lower;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
            gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
            if (upper != lower) gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
    }
    return {};
}

// defaultPath: a folder to start in, a file to propose, or (save) just a file name.
void apply_default_path(GtkFileChooser* chooser, const Json& options, bool saving) {
    // For example, "/home/a/notes.txt" starts the chooser in /home/a; saving proposes notes.txt,
    // and opening preselects the file because the path is absolute. A bare "report.pdf" only
    // proposes the name when saving. Errors from the folder checks count as false.
    auto default_path = text_field(options, "defaultPath");
    if (!default_path || default_path->empty()) return;
    const std::filesystem::path path(*default_path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error)) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    if (saving) {
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    } else if (path.is_absolute()) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

// A dialog's pending answer belongs to its "response" handler: it is freed with the handler, when
// the dialog goes or when the page that waits for it has ended, whether or not an answer was
// given.
template <class Pending>
void free_pending(gpointer data, GClosure*) {
    // Runs as the handler's destroy notify, so the pending answer is deleted when the handler is
    // disconnected or the dialog is finalized.
    delete static_cast<Pending*>(data);
}

// Hands `pending` to the dialog's "response" handler and notes the dialog among the page's
// dialogs, closed by `close(dialog, pending)`.
template <class Dialog, class Pending>
void connect_response(Dialog* dialog, GCallback on_response, std::unique_ptr<Pending> owned,
                      void (*close)(Dialog*, Pending*)) {
    // The raw pointer is taken before release so that the close callback can still refer to it
    // after the signal owns it.
    Pending* pending = owned.get();
    g_signal_connect_data(dialog, "response", on_response, owned.release(), &free_pending<Pending>,
                          GConnectFlags(0));
    // The returned id is what the pending answer's destructor later hands back to closed.
    pending->id = pending->dialogs.opened([dialog, pending, close] { close(dialog, pending); });
}

// A dialog's answer waiting for the page, while the dialog is among the page's dialogs: it
// leaves them when it goes, however it goes.
struct PendingAnswer {
    // Holds the responder until a response moves it out. If the dialog goes unanswered, the
    // responder is destroyed along with the pending answer.
    PendingAnswer(Responder answer, PageDialogs& open_dialogs)
        : responder(std::move(answer)), dialogs(open_dialogs) {}
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    // Runs however the pending answer ends: after a response, when an ended page closes the
    // dialog, or when the dialog is finalized along with its handler.
    ~PendingAnswer() { dialogs.closed(id); }

    Responder responder;
    PageDialogs& dialogs;
    PageDialogs::Id id = 0;
};

struct PendingFileDialog : PendingAnswer {
    PendingFileDialog(GtkFileChooserNative* dialog, Responder answer, PageDialogs& open_dialogs)
        : PendingAnswer(std::move(answer), open_dialogs), chooser(dialog) {}
    // The chooser's creation reference, dropped either by the response handler or by
    // close_file_dialog.
    GtkFileChooserNative* chooser;
};

void on_file_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto& pending = *static_cast<PendingFileDialog*>(data);
    pending.dialogs.closed(pending.id);
    // The responder is moved to a local so the answer does not depend on the pending object, which
    // is freed when the handler goes.
    Responder responder = std::move(pending.responder);
    if (response != GTK_RESPONSE_ACCEPT) {
        responder.resolve(nullptr);
    } else if (char* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        // The page receives JSON strings, so a path that is not valid UTF-8 is rejected instead of
        // being sent.
        if (g_utf8_validate(filename, -1, nullptr)) {
            responder.resolve(std::string(filename));
        } else {
            responder.reject("the chosen path is not valid UTF-8");
        }
        g_free(filename);
    } else {
        responder.resolve(nullptr);
    }
    // Drops the creation reference; nothing touches pending after this point, because finalizing
    // the chooser frees it.
    g_object_unref(pending.chooser);
}

// Closes a chooser whose page has ended: hidden, it answers nothing; its handler goes, and with
// it the pending answer.
void close_file_dialog(GtkFileChooserNative* chooser, PendingFileDialog* pending) {
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));
    // Disconnecting by data runs free_pending, which deletes pending, and its destructor then
    // calls closed.
    g_signal_handlers_disconnect_by_data(chooser, pending);
    g_object_unref(chooser);
}

void show_file_dialog(Invocation& invocation, const DialogPlace& place, bool saving) {
    const std::string_view command = saving ? kSaveDialogCommand : kOpenDialogCommand;
    auto options = file_dialog_options(invocation, command);
    if (!options) {
        invocation.responder.reject(options.error());
        return;
    }
    if (!saving) {
        // Only one file can be picked, so a true multiple or directory flag is rejected; false or
        // non-boolean values are ignored.
        for (const char* unsupported : {"multiple", "directory"}) {
            const Json* flag = field(*options, unsupported);
            if (flag != nullptr && flag->is_boolean() && flag->get<bool>()) {
                invocation.responder.reject(std::string("the open dialog picks one file; `") + unsupported +
                                            "` is not supported");
                return;
            }
        }
    }
    const std::string title = text_field(*options, "title").value_or(saving ? "Save File" : "Open File");
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title.c_str(), place.window,
                                    saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                    saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(chooser);
    // On a bad filter the chooser has not been shown yet, so its reference is dropped before the
    // invocation is rejected.
    if (auto added = add_filters(file_chooser, *options, command); !added) {
        g_object_unref(chooser);
        invocation.responder.reject(added.error());
        return;
    }
    gtk_file_chooser_set_select_multiple(file_chooser, FALSE);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    apply_default_path(file_chooser, *options, saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);

    // From here on, only the response handler or the close callback settles the page's promise;
    // the invocation's own responder is not used again.
    connect_response(chooser, G_CALLBACK(on_file_dialog_response),
                     std::make_unique<PendingFileDialog>(chooser, std::move(invocation.responder), place.dialogs),
                     &close_file_dialog);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

using PendingMessage = PendingAnswer;

// Resolves true only for the accept button; the reject button, Escape or closing the window all
// resolve false.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto& pending = *static_cast<PendingMessage*>(data);
    pending.dialogs.closed(pending.id);
    Responder responder = std::move(pending.responder);
    // Destroying the dialog releases its handler and, with it, pending; the answer is sent
    // afterwards from the local responder.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    responder.resolve(response == GTK_RESPONSE_ACCEPT);
}

// Closes a message box whose page has ended, without an answer.
void close_message_dialog(GtkWidget* dialog, PendingMessage* pending) {
    // Disconnecting runs free_pending, which deletes pending and takes it out of the page's
    // dialogs before the widget is destroyed.
    g_signal_handlers_disconnect_by_data(dialog, pending);
    gtk_widget_destroy(dialog);
}

void show_message_dialog(Invocation& invocation, const DialogPlace& place) {
    const auto* args = std::get_if<Json>(&invocation.payload);
    if (args == nullptr || !args->is_object()) {
        invocation.responder.reject(invalid_args_text("message", kMessageDialogCommand, "expected an object"));
        return;
    }
    auto message = text_field(*args, "message");
    if (!message) {
        invocation.responder.reject(invalid_args_text("message", kMessageDialogCommand, "expected a string"));
        return;
    }
    // Any kind other than "error" or "warning", including a missing one, shows the info icon.
    const std::string kind = text_field(*args, "kind").value_or("info");
    const GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                                : kind == "warning" ? GTK_MESSAGE_WARNING
                                                    : GTK_MESSAGE_INFO;
    // Any buttons value other than "YesNo" or "OkCancel", including a misspelt one, gives a single
    // OK button.
    const std::string buttons = text_field(*args, "buttons").value_or("Ok");
    // The "%s" format keeps percent signs in the page's message from being read as format
    // directives.
    GtkWidget* dialog = gtk_message_dialog_new(place.window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", message->c_str());
    if (auto title = text_field(*args, "title")) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
    const auto ok = text_field(*args, "okLabel");
    const auto cancel = text_field(*args, "cancelLabel");
    // okLabel and cancelLabel replace the default labels; with a single button, cancelLabel is
    // ignored.
    if (buttons == "YesNo") {
        gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.value_or("_No").c_str(), GTK_RESPONSE_REJECT);
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok.value_or("_Yes").c_str(), GTK_RESPONSE_ACCEPT);
    } else if (buttons == "OkCancel") {
        gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.value_or("_Cancel").c_str(), GTK_RESPONSE_REJECT);
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok.value_or("_OK").c_str(), GTK_RESPONSE_ACCEPT);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok.value_or("_OK").c_str(), GTK_RESPONSE_ACCEPT);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    connect_response(dialog, G_CALLBACK(on_message_response),
                     std::make_unique<PendingMessage>(std::move(invocation.responder), place.dialogs),
                     &close_message_dialog);
    gtk_widget_show(dialog);
}

}  // namespace

// Each command forwards to the shared show functions; open and save differ only in the saving
// flag.
Expected<Extension, std::string> dialog_extension() {
    Extension extension;
    extension.name = kDialogPlugin;
    extension.init_script = dialog_extension_init_script();
    extension.commands = {
        {std::string(kOpenDialogCommand),
         [](Invocation& invocation, const DialogPlace& place) { show_file_dialog(invocation, place, false); }},
        {std::string(kSaveDialogCommand),
         [](Invocation& invocation, const DialogPlace& place) { show_file_dialog(invocation, place, true); }},
        {std::string(kMessageDialogCommand),
         [](Invocation& invocation, const DialogPlace& place) { show_message_dialog(invocation, place); }},
    };
    return extension;
}

}  // namespace lq::shell::webkit
