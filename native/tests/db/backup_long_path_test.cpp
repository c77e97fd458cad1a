// Backup paths near the system's limit on the length of a path (PATH_MAX, 4,096 bytes with the
// final NUL): a target whose path opens (4,095 bytes at most) is written, new or existing,
// although the path of the new file made beside it would be longer than the limit; the import
// reads it back. A path one byte longer is refused by both, in the system's words, before
// anything is written, as a plain create refuses it. A link whose file lies in a folder that no
// full path can name (longer than the limit) is followed to that file, and stays a link.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "db/queries/backup.h"
#include "db/test_database.h"
#include "support/folder_chain.h"

namespace lq::db {
namespace {

namespace fs = std::filesystem;
using lq::testing::Fd;
using lq::testing::FolderChain;
using lq::testing::kComponent;

std::string read_at(int folder, const std::string& name) {
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return "cannot open " + name;
    std::string content;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), chunk, sizeof chunk)) > 0) content.append(chunk, static_cast<std::size_t>(got));
    return content;
}

void write_at(int folder, const std::string& name, const std::string& content) {
    Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_GE(fd.get(), 0);
    ASSERT_EQ(::write(fd.get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
}

std::set<std::string> names_at(int folder) {
    std::set<std::string> names;
    DIR* listing = ::fdopendir(::dup(folder));
    if (listing == nullptr) return {"cannot list"};
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(listing);
    return names;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The longest path the system opens as a whole.
constexpr std::size_t kTargetPathLength = PATH_MAX - 1;

class BackupLongPath : public ::testing::Test {
protected:
    lq::testing::MigratedDatabase db;
    lq::testing::TempFolder files;
};

TEST_F(BackupLongPath, TargetJustUnderTheLimitIsWrittenNewAndExistingAndImported) {
    // As many folders as leave a file name of 40 bytes or more to fill the path up to its length.
    const std::size_t base = files.path().string().size();
    const int depth = static_cast<int>((kTargetPathLength - base - 1 - 40) / (kComponent + 1));
    const FolderChain chain(files.path(), depth);
    const std::size_t name_length = kTargetPathLength - base - depth * (kComponent + 1) - 1;
    const std::string name(name_length, 'b');
    const std::string target = (files.path() / FolderChain::relative(0, depth) / name).string();
    ASSERT_EQ(target.size(), kTargetPathLength);
    const Fd folder = chain.open_level(depth);

    auto created = export_backup(db.connection(), target);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(read_file(target),
              "{\n  \"students\": [],\n  \"subjects\": [],\n  \"cards\": [],\n  \"attempts\": []\n}");
    EXPECT_EQ(names_at(folder.get()), std::set<std::string>{name});

    ASSERT_EQ(::fchmodat(folder.get(), name.c_str(), 0640, 0), 0);
    db.add_student("s1", "Ada");
    auto replaced = export_backup(db.connection(), target);
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(*replaced,
              "Backup verified! Safe to restore. Includes 1 students, 0 subjects, 0 cards, and 0 "
              "attempts.");
    EXPECT_NE(read_file(target).find("\"display_name\": \"Ada\""), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::fstatat(folder.get(), name.c_str(), &info, 0), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names_at(folder.get()), std::set<std::string>{name});

    db.exec("DELETE FROM students");
    auto imported = import_backup(db.connection(), target);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(*imported, "Import successful! Added 1 students, 0 subjects, 0 cards, and 0 attempts.");
    EXPECT_EQ(db.text("SELECT display_name FROM students"), "Ada");
}

TEST_F(BackupLongPath, PathTooLongToOpenAsAWholeIsRefusedBeforeAnythingIsWritten) {
    const std::size_t base = files.path().string().size();
    const int depth = static_cast<int>((PATH_MAX - base - 1 - 40) / (kComponent + 1));
    const FolderChain chain(files.path(), depth);
    const Fd folder = chain.open_level(depth);
    const std::string prefix = (files.path() / FolderChain::relative(0, depth)).string() + "/";
    const std::string too_long = prefix + std::string(PATH_MAX - prefix.size(), 'b');
    ASSERT_EQ(too_long.size(), static_cast<std::size_t>(PATH_MAX));
    const std::string existing(PATH_MAX - 1 - prefix.size(), 'b');
    write_at(folder.get(), existing, "the older backup");

    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a new file", too_long},
        {"an existing file named by a path with one slash more", prefix + "/" + existing},
    };
    db.add_student("s1", "Ada");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.path.size(), static_cast<std::size_t>(PATH_MAX));
        // What a plain create of the path answers.
        const int fd = ::open(c.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_LT(fd, 0);
        ASSERT_EQ(errno, ENAMETOOLONG);

        auto exported = export_backup(db.connection(), c.path);
        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.error(), "File name too long (os error 36)");
        EXPECT_EQ(names_at(folder.get()), std::set<std::string>{existing});
        EXPECT_EQ(read_at(folder.get(), existing), "the older backup");

        auto imported = import_backup(db.connection(), c.path);
        ASSERT_FALSE(imported);
        EXPECT_EQ(imported.error(), "Cannot read file: File name too long (os error 36)");
        EXPECT_EQ(db.text("SELECT display_name FROM students"), "Ada");
    }
}

TEST_F(BackupLongPath, LinkIntoAFolderBeyondTheLimitIsFollowedThroughDescriptors) {
    // 22 folders of 200 bytes: the deepest one's full path is longer than any path may be.
    constexpr int kDepth = 22;
    constexpr int kHop = 10;
    const FolderChain chain(files.path(), kDepth);
    ASSERT_GT(files.path().string().size() + kDepth * (kComponent + 1), static_cast<std::size_t>(PATH_MAX));
    const Fd deepest = chain.open_level(kDepth);
    write_at(deepest.get(), "backup.json", "the older backup");
    // backup.json -> hop/<12 more folders>/backup.json, hop -> <10 folders>: each text fits.
    ASSERT_EQ(::symlink(FolderChain::relative(0, kHop).c_str(), files.file("hop").c_str()), 0);
    const std::string link = files.file("backup.json");
    const std::string text = "hop/" + FolderChain::relative(kHop, kDepth) + "/backup.json";
    ASSERT_EQ(::symlink(text.c_str(), link.c_str()), 0);
    // No full path names the file the link leads to.
    errno = 0;
    char* real = ::realpath(link.c_str(), nullptr);
    EXPECT_EQ(real, nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    std::free(real);

    db.add_student("s1", "Ada");
    auto result = export_backup(db.connection(), link);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result,
              "Backup verified! Safe to restore. Includes 1 students, 0 subjects, 0 cards, and 0 "
              "attempts.");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), text);
    EXPECT_NE(read_at(deepest.get(), "backup.json").find("\"display_name\": \"Ada\""), std::string::npos);
    EXPECT_EQ(names_at(deepest.get()), std::set<std::string>{"backup.json"});
    std::set<std::string> beside_the_link;
    for (const auto& entry : fs::directory_iterator(files.path())) beside_the_link.insert(entry.path().filename());
    EXPECT_EQ(beside_the_link, (std::set<std::string>{"backup.json", "hop", FolderChain::name()}));
}

}  // namespace
}  // namespace lq::db
