// A backup path that names something other than a regular file (a named pipe with nobody
// writing to it, a socket, a device): the import refuses it at once, without waiting on the
// open or reading without end, and the data stays as it was; the export refuses it before
// writing anything, and the node stays exactly as it was (never replaced by a regular file).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults/fault_support.h"

namespace lq::faults {
namespace {

// Binds a Unix socket at `path` and keeps it open for the life of the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(path.size(), sizeof address.sun_path);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
    }
    ~BoundSocket() { close(fd_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int fd_;
};

TEST(NonRegularBackupFile, ImportRefusesItWithoutBlockingAndChangesNothing) {
    TempFolder folder;
    const std::string db_path = folder.file("larkhollow.db");
    const std::string pipe_path = folder.file("pipe.json");
    const std::string socket_path = folder.file("socket.json");
    ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
    BoundSocket socket_file(socket_path);
    std::string before;
    {
        TestClient client(db_path);
        seed_small_data(client);
        before = table_snapshot(client);
    }

    const struct {
        const char* what;
        std::string path;
        std::string reply;
    } cases[] = {
        {"named pipe", pipe_path, "err:Cannot read file: not a regular file (named pipe)"},
        {"socket", socket_path, "err:Cannot read file: not a regular file (socket)"},
        {"character device", "/dev/null", "err:Cannot read file: not a regular file (character device)"},
        {"folder", folder.path().string(), "err:Cannot read file: Is a directory (os error 21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In a child, so that an import that waits on the open (or reads without end) is
        // stopped at the deadline instead of holding up the suite.
        ChildOutcome outcome = run_in_child([&] {
            TestClient client(db_path);
            return reply_text(client.call("import_data", {{"filePath", c.path}}));
        });
        EXPECT_EQ(outcome.text_or_failure(), c.reply);
    }

    TestClient client(db_path);
    EXPECT_EQ(table_snapshot(client), before);
    EXPECT_FALSE(client.in_transaction());
}

// What the tests compare of a node before and after: everything but the time it was last read.
std::string node_state(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::string("gone: ") + std::strerror(errno);
    return std::to_string(info.st_ino) + " mode " + std::to_string(info.st_mode) + " rdev " +
           std::to_string(info.st_rdev) + " size " + std::to_string(info.st_size) + " mtime " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " ctime " +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

TEST(NonRegularBackupFile, ExportRefusesItBeforeWritingAndLeavesTheNodeAsItWas) {
    TempFolder folder;
    const std::string db_path = folder.file("larkhollow.db");
    const std::filesystem::path targets = folder.path() / "targets";
    std::filesystem::create_directory(targets);
    const std::string pipe_path = (targets / "pipe.json").string();
    const std::string read_pipe_path = (targets / "read-pipe.json").string();
    const std::string socket_path = (targets / "socket.json").string();
    const std::string device_path = (targets / "null-device.json").string();
    const std::string link_path = (targets / "link-to-pipe.json").string();
    ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(read_pipe_path.c_str(), 0600), 0);
    ASSERT_EQ(symlink(pipe_path.c_str(), link_path.c_str()), 0);
    BoundSocket socket_file(socket_path);
    // A reader waiting on the pipe: a write to it, or an open for writing, would reach it.
    const int reader = open(read_pipe_path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The same device as /dev/null, made here: only a process that may make devices can.
    const bool have_device = mknod(device_path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    {
        TestClient client(db_path);
        seed_small_data(client);
    }

    struct Case {
        const char* what;
        std::string path;
        std::string reply;
    };
    std::vector<Case> cases = {
        {"named pipe with nobody reading", pipe_path, "err:not a regular file (named pipe)"},
        {"named pipe with a reader", read_pipe_path, "err:not a regular file (named pipe)"},
        {"link to a named pipe", link_path, "err:not a regular file (named pipe)"},
        {"socket", socket_path, "err:not a regular file (socket)"},
        {"folder", targets.string(), "err:Is a directory (os error 21)"},
    };
    if (have_device) {
        cases.push_back({"character device", device_path, "err:not a regular file (character device)"});
    } else {
        std::cout << "no device node could be made here; that case is left out\n";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> names_before = names_in(targets);
        const std::string before = node_state(c.path);
        const std::string pointed_before = node_state(pipe_path);
        ChildOutcome outcome = run_in_child([&] {
            TestClient client(db_path);
            return reply_text(client.call("export_data", {{"filePath", c.path}}));
        });
        EXPECT_EQ(outcome.text_or_failure(), c.reply);
        EXPECT_EQ(node_state(c.path), before);
        EXPECT_EQ(node_state(pipe_path), pointed_before);
        // Nothing was written beside it either.
        EXPECT_EQ(names_in(targets), names_before);
    }
    // The waiting reader got not one byte.
    char byte = 0;
    EXPECT_EQ(read(reader, &byte, 1), 0);
    close(reader);
}

}  // namespace
}  // namespace lq::faults
