// The native dialogs that the page has open (file choosers, message boxes, the print dialog).
// They belong to the page that opened them: when its web process ends and the page is loaded
// again, each is closed, and what it would have answered goes nowhere, since the page that
// waited for it is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace lq::shell::webkit {

class PageDialogs {
public:
    using Id = std::uint64_t;
    // Closes one dialog without answering the page.
    using Close = std::function<void()>;

    PageDialogs() = default;
    PageDialogs(const PageDialogs&) = delete;
    PageDialogs& operator=(const PageDialogs&) = delete;
    ~PageDialogs() { close_all(); }

    // Notes a dialog that has just been shown.
    Id opened(Close close);
    // Forgets a dialog that has closed by itself (answered or dismissed).
    void closed(Id id);
    // Closes every dialog that is still open, the newest first.
    void close_all();

private:
    std::map<Id, Close> open_;
    Id next_ = 1;
};

}  // namespace lq::shell::webkit
