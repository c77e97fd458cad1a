// Replacing a file, in each of its two ways: a new file beside the target, written, read back
// and checked, then moved over the target (which stays untouched until the check has passed);
// where the folder refuses the move over another user's file, the checked content copied into
// the target, which is read back and checked in its turn; and where the folder takes no new
// file, the target itself written and checked. Nothing is left beside the target whichever way
// it went, or when the replacement is dropped, and every leftover of an interrupted replacement
// in the folder is removed, but never a file that a running one holds, another user's file, or
// a file that only looks like one.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "common/files/file_replacement.h"
#include "common/text/text_buffer.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace lq::files {
namespace {

namespace fs = std::filesystem;
using lq::testing::names_in;
using lq::testing::read_file;
using lq::testing::TempFolder;
using lq::testing::write_file;
using Step = ReplacementFailure::Step;

constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 4321;

struct stat stat_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

text::TextBuffer buffer_of(const std::string& content) {
    text::TextBuffer buffer;
    buffer.append(content);
    return buffer;
}

// A content check that records what it was shown (and, through `also`, lets the test look at
// the disk at that moment), refusing with `refusal` when that is not empty.
struct RecordingCheck {
    std::vector<std::string> seen;
    std::string refusal;
    std::function<void()> also;

    ContentCheck check() {
        return [this](std::string_view content) -> Expected<void, std::string> {
            seen.emplace_back(content);
            if (also) also();
            if (!refusal.empty()) return unexpected(refusal);
            return {};
        };
    }
};

const char* way_of(const FileReplacement& replacement) {
    return std::holds_alternative<ReplacementInPlace>(replacement) ? "in place" : "by a new file";
}

// The outcome of placing `content` at `target` in the way that begin_replacement chose: the way,
// what the check was shown, and the failure, as one text.
std::string replace(const fs::path& target, const std::string& content) {
    auto replacement = begin_replacement(target.string());
    if (!replacement) return "begin failed: " + replacement.error();
    RecordingCheck recording;
    text::TextBuffer buffer = buffer_of(content);
    auto placed = place(*replacement, buffer, recording.check());
    std::string outcome = way_of(*replacement);
    for (const std::string& seen : recording.seen) outcome += "; checked '" + seen + "'";
    if (!placed) outcome += "; failed: " + placed.error().text;
    return outcome;
}

// Runs `work` in a child process as the user nobody (root passes every permission check), and
// answers the text it returned.
std::string as_nobody(const std::function<std::string()>& work) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const bool became = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        const std::string text = became ? work() : "could not become nobody";
        const bool sent = ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char chunk[512];
    ssize_t got = 0;
    while ((got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child failed: " + text;
}

class FileReplacementTest : public ::testing::Test {
protected:
    // Open to every user, so that the user nobody can reach the folders made in it.
    void SetUp() override { ASSERT_EQ(::chmod(files.path().c_str(), 0755), 0); }

    TempFolder files;
    fs::path at(const std::string& name) const { return files.path() / name; }
};

TEST_F(FileReplacementTest, ANewFileIsWrittenReadBackCheckedAndMovedIntoPlace) {
    auto replacement = begin_replacement(at("backup.json").string());
    ASSERT_TRUE(replacement) << replacement.error();
    ASSERT_TRUE(std::holds_alternative<ReplacementByNewFile>(*replacement));
    // Until it is placed, its new file lies beside the target, under a new file's name.
    const std::set<std::string> beside = names_in(files.path());
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(is_new_file_name(*beside.begin())) << *beside.begin();

    RecordingCheck recording;
    recording.also = [&] { EXPECT_FALSE(fs::exists(at("backup.json"))) << "placed before it was checked"; };
    text::TextBuffer content = buffer_of("{\"the\": \"backup\"}");
    auto placed = place(*replacement, content, recording.check());
    ASSERT_TRUE(placed) << placed.error().text;
    EXPECT_EQ(recording.seen, std::vector<std::string>{"{\"the\": \"backup\"}"});
    EXPECT_EQ(read_file(at("backup.json")), "{\"the\": \"backup\"}");
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
    EXPECT_TRUE(content.empty()) << "the buffer's memory is given back";
}

TEST_F(FileReplacementTest, AnExistingFileStaysUntouchedUntilTheCheckPassesAndKeepsItsPermissions) {
    write_file(at("backup.json"), "older");
    ASSERT_EQ(::chmod(at("backup.json").c_str(), 0640), 0);
    const ino_t older = stat_of(at("backup.json")).st_ino;

    RecordingCheck recording;
    recording.also = [&] { EXPECT_EQ(read_file(at("backup.json")), "older"); };
    auto replacement = begin_replacement(at("backup.json").string());
    ASSERT_TRUE(replacement) << replacement.error();
    text::TextBuffer content = buffer_of("newest");
    ASSERT_TRUE(place(*replacement, content, recording.check()));
    EXPECT_EQ(recording.seen, std::vector<std::string>{"newest"});
    EXPECT_EQ(read_file(at("backup.json")), "newest");
    EXPECT_NE(stat_of(at("backup.json")).st_ino, older) << "moved into place, not written over";
    EXPECT_EQ(stat_of(at("backup.json")).st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
}

TEST_F(FileReplacementTest, ARefusedCheckLeavesTheTargetAsItWasAndNothingBesideIt) {
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "an existing target" : "a new target");
        if (exists) write_file(at("backup.json"), "older");
        {
            auto replacement = begin_replacement(at("backup.json").string());
            ASSERT_TRUE(replacement) << replacement.error();
            RecordingCheck recording;
            recording.refusal = "the counts do not match";
            text::TextBuffer content = buffer_of("a bad backup");
            auto placed = place(*replacement, content, recording.check());
            ASSERT_FALSE(placed);
            EXPECT_EQ(placed.error().step, Step::check);
            EXPECT_EQ(placed.error().text, "the counts do not match");
            EXPECT_EQ(recording.seen, std::vector<std::string>{"a bad backup"});
        }
        if (exists) {
            EXPECT_EQ(read_file(at("backup.json")), "older");
            EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
        } else {
            EXPECT_TRUE(names_in(files.path()).empty());
        }
    }
}

TEST_F(FileReplacementTest, ADroppedReplacementRemovesItsNewFile) {
    write_file(at("backup.json"), "older");
    {
        auto replacement = begin_replacement(at("backup.json").string());
        ASSERT_TRUE(replacement) << replacement.error();
        EXPECT_EQ(names_in(files.path()).size(), 2u);
    }
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
    EXPECT_EQ(read_file(at("backup.json")), "older");
}

TEST_F(FileReplacementTest, AFolderThatTakesNoNewFileHasItsExistingFileWrittenInPlace) {
    const fs::path folder = at("read-only");
    fs::create_directory(folder);
    write_file(folder / "backup.json", "older");
    ASSERT_EQ(::chmod((folder / "backup.json").c_str(), 0644), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((folder / "backup.json").c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const ino_t older = stat_of(folder / "backup.json").st_ino;

    auto work = [&] { return replace(folder / "backup.json", "newer") + "|" + replace(folder / "new.json", "new"); };
    const std::string outcome = root ? as_nobody(work) : work();
    EXPECT_EQ(outcome, "in place; checked 'newer'|begin failed: Permission denied (os error 13)");
    EXPECT_EQ(read_file(folder / "backup.json"), "newer");
    EXPECT_EQ(stat_of(folder / "backup.json").st_ino, older);
    EXPECT_EQ(names_in(folder), std::set<std::string>{"backup.json"});
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

TEST_F(FileReplacementTest, AMoveRefusedOverAnotherUsersFileCopiesTheContentInAndChecksItThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the files to other users";
    // A shared folder with the sticky bit, holding another user's file that all may write.
    const fs::path shared = at("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    write_file(shared / "backup.json", "older");
    ASSERT_EQ(::chown((shared / "backup.json").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod((shared / "backup.json").c_str(), 0666), 0);
    const ino_t older = stat_of(shared / "backup.json").st_ino;

    // Checked twice: the new file, then the target that the content was copied into.
    EXPECT_EQ(as_nobody([&] { return replace(shared / "backup.json", "newer"); }),
              "by a new file; checked 'newer'; checked 'newer'");
    EXPECT_EQ(read_file(shared / "backup.json"), "newer");
    const struct stat after = stat_of(shared / "backup.json");
    EXPECT_EQ(after.st_ino, older);
    EXPECT_EQ(after.st_uid, kOtherUser);
    EXPECT_EQ(names_in(shared), std::set<std::string>{"backup.json"});
}

TEST_F(FileReplacementTest, EveryLeftoverInTheFolderIsRemovedButNothingElse) {
    // Leftovers of interrupted replacements for this target and for others.
    const std::set<std::string> leftovers = {
        ".backup.json.larkhollow-export-0123abcd",
        ".other.json.larkhollow-export-12345678",
        ".Larkhollow Lessons - Backup - 1-2-2026 - 9.05am.json.larkhollow-export-deadbeef",
    };
    for (const std::string& name : leftovers) write_file(at(name), "a leftover");
    // Files that only look like one, and entries of the pattern that are no file of this user's.
    const std::set<std::string> kept_files = {
        ".backup.json.larkhollow-export-1234567",    // a digit short
        ".backup.json.larkhollow-export-123456789",  // a digit too many
        ".backup.json.larkhollow-export-ABCDEF12",   // upper-case
        "backup.json.larkhollow-export-12345678",    // no leading dot
        "..larkhollow-export-12345678",              // no target's name
        ".backup.json.larkhollow-exports-12345678",  // another marker
        ".held.json.larkhollow-export-aaaaaaaa",     // held by a replacement still running
        "pointed-at",
    };
    for (const std::string& name : kept_files) write_file(at(name), "kept: " + name);
    fs::create_directory(at(".folder.json.larkhollow-export-bbbbbbbb"));
    fs::create_symlink(at("pointed-at"), at(".link.json.larkhollow-export-cccccccc"));
    std::set<std::string> expected = kept_files;
    expected.insert({".folder.json.larkhollow-export-bbbbbbbb", ".link.json.larkhollow-export-cccccccc", "mine.json"});
    if (::geteuid() == 0) {
        write_file(at(".theirs.json.larkhollow-export-dddddddd"), "kept: someone else's");
        ASSERT_EQ(::chown(at(".theirs.json.larkhollow-export-dddddddd").c_str(), kOtherUser, kOtherUser), 0);
        expected.insert(".theirs.json.larkhollow-export-dddddddd");
    }
    // A running replacement holds its new file locked (through a file description of its own).
    const int held = ::open(at(".held.json.larkhollow-export-aaaaaaaa").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(replace(at("mine.json"), "mine"), "by a new file; checked 'mine'");
    ::close(held);
    EXPECT_EQ(names_in(files.path()), expected);
    for (const std::string& name : kept_files) EXPECT_EQ(read_file(at(name)), "kept: " + name) << name;
}

}  // namespace
}  // namespace lq::files
