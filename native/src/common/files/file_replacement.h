// Replacing a file without ever leaving it half written: the new content goes into a fresh
// file in the same folder, which is read back and checked, and moved over the old one only
// once it is complete and checked. Until then the old file stays untouched; a replacement that
// is dropped removes its file, and one that could not (its process was killed) has its file
// removed by the next replacement in the same folder. Only a regular file (or a link to one) is
// ever replaced. Everything is done through a descriptor of the target's folder, so that a
// target whose path opens is never refused because the new file's path beside it would be too
// long.
//
// A folder that takes no new file, or none over the old one (a read-only folder holding a file
// that may be written; a shared folder with the sticky bit, where only a file's owner may
// replace it), leaves one way: writing the existing file itself, as a plain overwrite would.
// That happens there alone, and nothing is left beside the file. Whichever way the content
// went, what the target holds at the end has been read back from it and checked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "common/expected.h"
#include "common/files/unique_fd.h"
#include "common/files/write_target.h"
#include "common/text/text_buffer.h"

namespace lq::files {

// The caller's check of the content read back from the file that holds it: nothing when it is
// what was meant to be written, else the caller's own text saying why not.
using ContentCheck = std::function<Expected<void, std::string>(std::string_view content)>;

// Where a replacement stopped, and why.
struct ReplacementFailure {
    enum class Step {
        write,      // making, writing or flushing a file: the OS error text
        read_back,  // reading the written file back: the OS error text, or the UTF-8 refusal
        check,      // the content check refused what was read back: the check's text
        place,      // moving the new file over the target, or copying it in: the OS error text
    };
    Step step;
    std::string text;
};

// The name of a replacement's new file in a folder: "." + (the start of) the target's name +
// ".larkhollow-export-" + eight lower-case hex digits, as in
// ".report.json.larkhollow-export-3fa91c07": a name that nobody gives a file of their own by
// chance, so that the clean-up removes only files this program made.
bool is_new_file_name(std::string_view name);

class ReplacementByNewFile;
class ReplacementInPlace;

// A replacement, made for one of the two ways in which its content can reach the target.
using FileReplacement = std::variant<ReplacementByNewFile, ReplacementInPlace>;

// Prepares to replace (or create) `target`: first removes the new files that interrupted
// replacements left in its folder, whatever target they were made for (this user's regular
// files with a new file's name that nobody holds locked), then makes its own new file. Where
// the folder refuses the new file for want of permission (EACCES, EPERM) and the target
// exists, the content goes into the target itself. Fails with the OS error text of making the
// new file otherwise.
Expected<FileReplacement, std::string> begin_replacement(WriteTarget target);
// The same for the file that writing `path` would reach (see find_write_target()).
Expected<FileReplacement, std::string> begin_replacement(const std::string& path);

// Places `content` the way `replacement` was made for (see place() of each).
Expected<void, ReplacementFailure> place(FileReplacement& replacement, text::TextBuffer& content,
                                         const ContentCheck& check);

// Writes the content into a new file beside the target and moves it over the target.
class ReplacementByNewFile {
public:
    ReplacementByNewFile(ReplacementByNewFile&& other) noexcept;
    ReplacementByNewFile& operator=(ReplacementByNewFile&&) = delete;
    ReplacementByNewFile(const ReplacementByNewFile&) = delete;
    ReplacementByNewFile& operator=(const ReplacementByNewFile&) = delete;
    // Removes the new file unless it was moved into place.
    ~ReplacementByNewFile();

    // Writes `content` to the new file and flushes it, reads the file back into `content` (its
    // memory reused, then given back) and checks it, then moves it over the target and flushes
    // the folder. Where the folder refuses the move for want of permission (EACCES, EPERM:
    // another user's file under the sticky bit) and the target exists, copies the new file's
    // content into the target instead, removes the new file, and reads back and checks the
    // target in its turn. The target is untouched unless the check passed.
    Expected<void, ReplacementFailure> place(text::TextBuffer& content, const ContentCheck& check);

private:
    friend Expected<FileReplacement, std::string> begin_replacement(WriteTarget target);
    ReplacementByNewFile(WriteTarget target, UniqueFd fd, UniqueFd lock, std::string name)
        : target_(std::move(target)), fd_(std::move(fd)), lock_(std::move(lock)), name_(std::move(name)) {}

    Expected<void, ReplacementFailure> copy_into_target(text::TextBuffer& content, const ContentCheck& check);

    WriteTarget target_;
    UniqueFd fd_;       // the new file, open for writing until it is written
    UniqueFd lock_;     // holds the new file's lock until it is moved into place or removed
    std::string name_;  // the new file's name; empty once it is moved into place or removed
};

// Writes the content into the target itself: the one way left where the target's folder takes
// no new file.
class ReplacementInPlace {
public:
    // Empties the target, writes `content` into it and flushes it, then reads the target back
    // into `content` (its memory reused, then given back) and checks it.
    Expected<void, ReplacementFailure> place(text::TextBuffer& content, const ContentCheck& check);

private:
    friend Expected<FileReplacement, std::string> begin_replacement(WriteTarget target);
    explicit ReplacementInPlace(WriteTarget target) : target_(std::move(target)) {}

    WriteTarget target_;
};

}  // namespace lq::files
