// An export to an existing file that the user may write, in a folder that takes no new file from
// them (a read-only folder) or none over that file (a shared folder with the sticky bit, where
// only a file's owner may replace it): the file itself is written and checked, as a plain
// overwrite would write it, and nothing is left beside it. Everywhere else the checked new file
// is still moved over the old one, and a file that may not be written, or a new file in a folder
// that takes none, is refused with the system's text. The export runs in a child process as the
// user nobody, since root passes every permission check.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "faults/fault_support.h"

namespace lq::faults {
namespace {

namespace fs = std::filesystem;

// Who owns a node: the exporting user, a third user (neither root nor the exporter), or root.
enum class Who { user, other, root };

struct ExistingFile {
    Who owner;
    Who group;
    mode_t mode;
};

enum class Outcome { in_place, moved, refused };

struct Case {
    const char* what;
    Who folder_owner;
    mode_t folder_mode;
    std::optional<ExistingFile> file;
    Outcome outcome;
    const char* error = "";  // the reply's error text, for a refusal
};

constexpr int kOtherUser = 4321;
constexpr const char* kOlder = "older backup";

// The numeric id of `who` when the exporter is `user`.
int id_of(Who who, int user) {
    return who == Who::user ? user : who == Who::other ? kOtherUser : 0;
}

bool needs_root(const Case& c) {
    const bool foreign_file = c.file && (c.file->owner != Who::user || c.file->group != Who::user);
    return c.folder_owner != Who::user || foreign_file;
}

struct stat stat_or_fail(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(ExportFolderPermissions, WritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    const bool root = geteuid() == 0;
    const int user = root ? kNobody : static_cast<int>(geteuid());
    const char* denied = "Permission denied (os error 13)";
    const Case cases[] = {
        {"read-only folder, the user's own file", Who::user, 0555, ExistingFile{Who::user, Who::user, 0644},
         Outcome::in_place},
        {"read-only folder, another user's file that the user's group may write", Who::root, 0555,
         ExistingFile{Who::other, Who::user, 0664}, Outcome::in_place},
        {"sticky folder open to all, another user's file open to all", Who::root, 01777,
         ExistingFile{Who::other, Who::other, 0666}, Outcome::in_place},
        {"sticky folder open to all, another user's file that the user's group may write", Who::root, 01777,
         ExistingFile{Who::other, Who::user, 0660}, Outcome::in_place},
        {"sticky folder open to all, the user's own file", Who::root, 01777, ExistingFile{Who::user, Who::user, 0640},
         Outcome::moved},
        {"read-only folder, no file yet", Who::user, 0555, std::nullopt, Outcome::refused, denied},
        {"read-only folder, the user's own file that may only be read", Who::user, 0555,
         ExistingFile{Who::user, Who::user, 0444}, Outcome::refused, denied},
        {"sticky folder open to all, another user's file that the user may only read", Who::root, 01777,
         ExistingFile{Who::other, Who::other, 0644}, Outcome::refused, denied},
    };

    TempFolder scratch;
    ASSERT_EQ(chmod(scratch.path().c_str(), 0711), 0);
    fs::create_directory(scratch.path() / "data");
    const std::string db_path = (scratch.path() / "data" / "larkhollow.db").string();
    std::string document;
    {
        TestClient client(db_path);
        seed_small_data(client);
        const std::string reference = scratch.file("reference.json");
        client.must("export_data", {{"filePath", reference}});
        document = read_bytes(reference);
    }
    const std::string verified =
        "ok:Backup verified! Safe to restore. Includes 1 students, 1 subjects, 1 cards, and 1 attempts.";

    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (needs_root(c) && !root) {
            std::cout << "not run as root: \"" << c.what << "\" is left out\n";
            continue;
        }
        const fs::path folder = scratch.path() / ("case-" + std::to_string(++number));
        const fs::path backup = folder / "backup.json";
        fs::create_directory(folder);
        if (c.file) {
            write_bytes(backup.string(), kOlder);
            if (root) {
                ASSERT_EQ(chown(backup.c_str(), id_of(c.file->owner, user), id_of(c.file->group, user)), 0);
            }
            ASSERT_EQ(chmod(backup.c_str(), c.file->mode), 0);
        }
        if (root) {
            ASSERT_EQ(chown(folder.c_str(), id_of(c.folder_owner, user), id_of(c.folder_owner, user)), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
        const std::set<std::string> names_before = names_in(folder);
        const std::optional<struct stat> before =
            c.file ? std::optional<struct stat>(stat_or_fail(backup)) : std::nullopt;

        const std::string reply = run_in_child([&] {
                                      // Opened before the user changes, as the program has its own
                                      // database open long before any export.
                                      TestClient client(db_path);
                                      if (!become(root ? user : -1)) return std::string("could not become nobody");
                                      return reply_text(client.call("export_data", {{"filePath", backup.string()}}));
                                  }).text_or_failure();

        if (c.outcome == Outcome::refused) {
            EXPECT_EQ(reply, std::string("err:") + c.error);
            if (c.file) {
                EXPECT_EQ(read_bytes(backup.string()), kOlder);
            }
        } else {
            EXPECT_EQ(reply, verified);
            EXPECT_EQ(read_bytes(backup.string()), document);
            const struct stat after = stat_or_fail(backup);
            // Written in place: the same file, its owner and permission bits as they were. Moved:
            // a new file with the old one's permission bits.
            EXPECT_EQ(after.st_ino == before->st_ino, c.outcome == Outcome::in_place);
            if (c.outcome == Outcome::in_place) {
                EXPECT_EQ(after.st_uid, before->st_uid);
            }
            EXPECT_EQ(after.st_mode, before->st_mode);
        }
        EXPECT_EQ(names_in(folder), names_before) << "something was left beside the backup";
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
}

}  // namespace
}  // namespace lq::faults
