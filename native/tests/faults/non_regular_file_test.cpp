// A backup path that names something other than a regular file (a named pipe with nobody
// writing to it, a socket, a device): the import refuses it at once, without waiting on the
// open or reading without end, and the data stays as it was.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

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

}  // namespace
}  // namespace lq::faults
