#include "shell/webkit/page_dialogs.h"

#include <utility>

namespace lq::shell::webkit {

PageDialogs::Id PageDialogs::opened(Close close) {
    const Id id = next_++;
    open_.emplace(id, std::move(close));
    return id;
}

void PageDialogs::closed(Id id) { open_.erase(id); }

void PageDialogs::close_all() {
    // Each is taken off the list before it is closed: closing one may run code that opens or
    // closes another.
    while (!open_.empty()) {
        auto newest = std::prev(open_.end());
        Close close = std::move(newest->second);
        open_.erase(newest);
        if (close) close();
    }
}

}  // namespace lq::shell::webkit
