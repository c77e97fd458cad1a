// The file that writing a path reaches: a new file in its folder, an existing regular file held
// open for writing (nothing written), the file at the end of a chain of links followed one
// link at a time from the folder each lies in (whether that file exists or not), and for every
// path that a plain create refuses, the same OS text, with nothing made or changed. A path the
// system cannot open as a whole is refused, while folders deeper than any full path may name
// are reached through descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "common/files/write_target.h"
#include "support/folder_chain.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace lq::files {
namespace {

namespace fs = std::filesystem;
using lq::testing::Fd;
using lq::testing::FolderChain;
using lq::testing::kComponent;
using lq::testing::names_in;
using lq::testing::read_file;
using lq::testing::TempFolder;
using lq::testing::write_file;

// Uses stat, which follows links, so a link yields the identity of the file it ends at. A failed
// stat is recorded as a test failure, and the zeroed record is still passed to identity_of.
FileIdentity identity_of_path(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return identity_of(info);
}

// Gives the identity of an open descriptor, which is how the tests learn which folder or file
// find_write_target holds open.
FileIdentity identity_of_fd(int fd) {
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    return identity_of(info);
}

// What a plain create of `path` answers: "" when it would make or open a file.
std::string plain_create_error(const std::string& path) {
    // O_NONBLOCK makes opening a named pipe that has no reader return at once instead of waiting.
    // O_CREAT means a missing file is really made, which the longest-path test relies on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return "";
    }
    // errno is saved before strerror and the string building can change it. The text has the same
    // "message (os error N)" shape that find_write_target answers, so the two compare as plain
    // strings.
    const int error = errno;
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

class WriteTargetTest : public ::testing::Test {
protected:
    TempFolder files;
    fs::path at(const std::string& name) const { return files.path() / name; }
};

TEST_F(WriteTargetTest, ANewFileIsNamedInItsFolderAndNothingIsMade) {
    // The file does not exist yet, so the target names it by its last component and holds only its
    // folder open.
    auto target = find_write_target(at("backup.json").string());
    ASSERT_TRUE(target) << target.error();
    EXPECT_FALSE(target->exists);
    EXPECT_EQ(target->name, "backup.json");
    EXPECT_EQ(identity_of_fd(target->folder.get()), identity_of_path(files.path()));
    EXPECT_FALSE(target->existing.valid());
    // The folder is still empty, so looking up the target did not create the file.
    EXPECT_TRUE(names_in(files.path()).empty());
}

TEST_F(WriteTargetTest, AnExistingFileIsOpenedForWritingAndLeftAsItWas) {
    write_file(at("backup.json"), "older");
    // The mode is unlike the usual defaults, so a match shows that existing_mode is read from the
    // file itself.
    ASSERT_EQ(::chmod(at("backup.json").c_str(), 0640), 0);
    auto target = find_write_target(at("backup.json").string());
    ASSERT_TRUE(target) << target.error();
    EXPECT_TRUE(target->exists);
    EXPECT_EQ(target->existing_mode, 0640u);
    EXPECT_TRUE(target->is(identity_of_path(at("backup.json"))));
    EXPECT_EQ(identity_of_fd(target->existing.get()), identity_of_path(at("backup.json")));
    // Masking with O_ACCMODE | O_NONBLOCK checks that the descriptor is write-only and that it has
    // no non-blocking flag left on.
    EXPECT_EQ(::fcntl(target->existing.get(), F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_WRONLY);
    // The old text is still there, so opening the existing file did not truncate it.
    EXPECT_EQ(read_file(at("backup.json")), "older");
}

TEST_F(WriteTargetTest, LinksAreFollowedFromTheFolderEachLiesInToTheFileTheyName) {
    // links/a.json -> ../real/b.json (relative to links/), real/b.json -> c.json (relative to
    // real/), which does not exist yet; and a link to an existing file through an absolute text.
    fs::create_directory(at("links"));
    fs::create_directory(at("real"));
    // Both link texts are relative. They lead to real/c.json only if each link is read from the
    // folder it lies in: ../real/b.json from links/, then c.json from real/.
    fs::create_symlink("../real/b.json", at("links") / "a.json");
    fs::create_symlink("c.json", at("real") / "b.json");
    write_file(at("real") / "existing.json", "older");
    fs::create_symlink(at("real") / "existing.json", at("links") / "to-existing.json");

    auto dangling = find_write_target((at("links") / "a.json").string());
    ASSERT_TRUE(dangling) << dangling.error();
    EXPECT_FALSE(dangling->exists);
    EXPECT_EQ(dangling->name, "c.json");
    // A dangling chain still gives a target: the folder real/ and the name taken from the last
    // link's text.
    EXPECT_EQ(identity_of_fd(dangling->folder.get()), identity_of_path(at("real")));

    auto existing = find_write_target((at("links") / "to-existing.json").string());
    ASSERT_TRUE(existing) << existing.error();
    EXPECT_TRUE(existing->exists);
    EXPECT_EQ(existing->name, "existing.json");
    EXPECT_TRUE(existing->is(identity_of_path(at("real") / "existing.json")));

    // Nothing made, and the links are still links.
    EXPECT_EQ(names_in(at("real")), (std::set<std::string>{"b.json", "existing.json"}));
    EXPECT_TRUE(fs::is_symlink(at("links") / "a.json"));
}

TEST_F(WriteTargetTest, AChainOfFortyLinksIsFollowedAndOneMoreIsALoop) {
    // link-0 -> link-1 -> ... -> link-N -> file.json
    auto chain = [&](int links, const std::string& prefix) {
        // With links = 3 and prefix p-, this makes p-0 -> p-1, p-1 -> p-2 and p-2 -> file.json,
        // then returns the path of p-0. file.json is never created.
        for (int i = 0; i < links; ++i) {
            const std::string next = i + 1 < links ? prefix + std::to_string(i + 1) : "file.json";
            fs::create_symlink(next, at(prefix + std::to_string(i)));
        }
        return at(prefix + "0").string();
    };
    // Forty hops end at a file.json that does not exist, so this checks only that a chain of that
    // length is accepted.
    auto forty = find_write_target(chain(40, "forty-"));
    ASSERT_TRUE(forty) << forty.error();
    EXPECT_EQ(forty->name, "file.json");
    const std::string forty_one = chain(41, "forty-one-");
    // One more link in an otherwise equal chain is refused with ELOOP, the same answer a plain
    // open gives for that path.
    auto refused = find_write_target(forty_one);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(refused.error(), plain_create_error(forty_one));
}

TEST_F(WriteTargetTest, WhatAPlainCreateRefusesIsRefusedInItsWordsAndNothingIsMade) {
    fs::create_directory(at("folder"));
    write_file(at("file"), "a file");
    write_file(at("read-only.json"), "older");
    ASSERT_EQ(::chmod(at("read-only.json").c_str(), 0444), 0);
    fs::create_symlink("loop-b", at("loop-a"));
    fs::create_symlink("loop-a", at("loop-b"));
    fs::create_symlink("missing/backup.json", at("into-missing"));
    // The link text new-folder/ ends in a slash, so the name it gives can only be a folder, even
    // though nothing by that name exists.
    fs::create_symlink("new-folder/", at("to-folder-name"));
    fs::create_symlink("folder", at("to-folder"));
    struct Case {
        const char* what;
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {"an empty path", "", "No such file or directory (os error 2)"},
        {"a missing folder", at("missing/backup.json").string(), "No such file or directory (os error 2)"},
        {"a folder", at("folder").string(), "Is a directory (os error 21)"},
        {"a name ending in a slash", at("backup.json/").string(), "Is a directory (os error 21)"},
        {"a file taken for a folder", at("file/backup.json").string(), "Not a directory (os error 20)"},
        {"a loop of links", at("loop-a").string(), "Too many levels of symbolic links (os error 40)"},
        {"a link into a missing folder", at("into-missing").string(), "No such file or directory (os error 2)"},
        {"a link whose text ends in a slash", at("to-folder-name").string(), "Is a directory (os error 21)"},
        {"a link to a folder", at("to-folder").string(), "Is a directory (os error 21)"},
    };
    // The folder's names are taken once before the cases. Each case then checks they are
    // unchanged, so no refusal leaves a file or folder behind.
    const std::set<std::string> before = names_in(files.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = find_write_target(c.path);
        ASSERT_FALSE(target);
        EXPECT_EQ(target.error(), c.error);
        // The empty path is checked only against its fixed text.
        if (!c.path.empty()) {
            EXPECT_EQ(target.error(), plain_create_error(c.path));
        }
        EXPECT_EQ(names_in(files.path()), before);
    }
    // A file that may not be written: only a user without root's powers is refused.
    if (::geteuid() != 0) {
        // Root passes the 0444 permission check, so this refusal is expected only for other users.
        // The content check after this block holds either way.
        auto target = find_write_target(at("read-only.json").string());
        ASSERT_FALSE(target);
        EXPECT_EQ(target.error(), "Permission denied (os error 13)");
    }
    EXPECT_EQ(read_file(at("read-only.json")), "older");
}

TEST_F(WriteTargetTest, ANamedPipeIsRefusedWithoutBeingOpened) {
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", at("to-pipe"));
    // The pipe and a link to it are both refused, so the kind is checked on the file that the link
    // leads to.
    for (const char* name : {"pipe", "to-pipe"}) {
        SCOPED_TRACE(name);
        // Opening a pipe for writing with nobody reading would wait without end, or fail.
        auto target = find_write_target(at(name).string());
        ASSERT_FALSE(target);
        // This text is the reader's own and names the file kind. It is not an OS text, so it is
        // not compared with plain_create_error.
        EXPECT_EQ(target.error(), "not a regular file (named pipe)");
    }
}

TEST_F(WriteTargetTest, APathTheSystemOpensAsAWholeIsFoundAndOneByteMoreIsRefused) {
    const std::size_t base = files.path().string().size();
    // Stacks as many folder levels as fit, each kComponent bytes plus a slash. The budget is
    // PATH_MAX minus the base path, minus one byte for the terminating NUL, minus 40 more bytes
    // left for the last name.
    const int depth = static_cast<int>((PATH_MAX - base - 1 - 40) / (kComponent + 1));
    const FolderChain chain(files.path(), depth);
    const std::string prefix = (files.path() / FolderChain::relative(0, depth)).string() + "/";
    // Filling with b up to PATH_MAX - 1 bytes (4095 where PATH_MAX is 4096) gives the longest path
    // open accepts, since PATH_MAX counts the terminating NUL.
    const std::string longest = prefix + std::string(PATH_MAX - 1 - prefix.size(), 'b');
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(PATH_MAX - 1));

    auto found = find_write_target(longest);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->name, std::string(PATH_MAX - 1 - prefix.size(), 'b'));
    // plain_create_error makes the file here, so the second lookup finds an existing file at the
    // same length.
    EXPECT_EQ(plain_create_error(longest), "");  // which makes the file
    auto existing = find_write_target(longest);
    ASSERT_TRUE(existing) << existing.error();
    EXPECT_TRUE(existing->exists);

    // The extra slash doubles the slash that ends prefix. That names the same folder, so only the
    // length changes, to PATH_MAX, and the answer is ENAMETOOLONG, as with a plain open.
    const std::string too_long = prefix + "/" + std::string(PATH_MAX - 1 - prefix.size(), 'b');
    ASSERT_EQ(too_long.size(), static_cast<std::size_t>(PATH_MAX));
    auto refused = find_write_target(too_long);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "File name too long (os error 36)");
    EXPECT_EQ(refused.error(), plain_create_error(too_long));
}

TEST_F(WriteTargetTest, ALinkIntoAFolderBeyondTheLimitReachesItsFileThroughDescriptors) {
    constexpr int kDepth = 22;
    constexpr int kHop = 10;
    const FolderChain chain(files.path(), kDepth);
    // The deepest folder's full path is longer than PATH_MAX, so it can be reached only step by
    // step through descriptors.
    ASSERT_GT(files.path().string().size() + kDepth * (kComponent + 1), static_cast<std::size_t>(PATH_MAX));
    const Fd deepest = chain.open_level(kDepth);
    // hop leads from the temp folder to level kHop, and the text of backup.json goes through hop
    // down to level kDepth. The deep folder is therefore reached through two link texts instead of
    // one full path.
    ASSERT_EQ(::symlink(FolderChain::relative(0, kHop).c_str(), at("hop").c_str()), 0);
    const std::string text = "hop/" + FolderChain::relative(kHop, kDepth) + "/backup.json";
    ASSERT_EQ(::symlink(text.c_str(), at("backup.json").c_str()), 0);

    auto target = find_write_target(at("backup.json").string());
    ASSERT_TRUE(target) << target.error();
    EXPECT_FALSE(target->exists);
    EXPECT_EQ(target->name, "backup.json");
    // The target's folder is the same folder that was opened level by level, compared by identity.
    EXPECT_EQ(identity_of_fd(target->folder.get()), identity_of_fd(deepest.get()));
}

}  // namespace
}  // namespace lq::files
