// An export that runs out of space (a file-size limit in a child process): a clear error text,
// and the older backup at the same path is unchanged byte for byte, with nothing left beside it.
#include <errno.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/files/os_error.h"
#include "faults/fault_support.h"

namespace lq::faults {
namespace {

// Runs `command` with `args` in a child whose files may not grow past `limit` bytes and returns
// the reply as "ok:" or "err:" followed by its value's text.
std::string call_with_file_size_limit(const std::string& db_path, const std::string& command,
                                      const Json& args, rlim_t limit) {
    return run_in_child([&]() -> std::string {
               signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
               TestClient client(db_path);
               rlimit size_limit{limit, limit};
               if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) return "setrlimit failed";
               return reply_text(client.call(command, args));
           })
        .text_or_failure();
}

TEST(ExportOutOfSpace, AnswersTheFileErrorAndKeepsTheOlderBackup) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "data");
    std::filesystem::create_directory(folder.path() / "backups");
    std::string db_path = (folder.path() / "data" / "larkhollow.db").string();
    std::string backup = (folder.path() / "backups" / "backup.json").string();
    std::string older;
    {
        TestClient client(db_path);
        std::string student = seed_small_data(client);
        client.must("export_data", {{"filePath", backup}});
        older = read_bytes(backup);
        for (int i = 0; i < 100; ++i) {
            client.must("create_card", {{"studentId", student},
                                        {"question", std::string(500, 'x')},
                                        {"answer", "y"}});
        }
    }
    ASSERT_GT(older.size(), 100u);
    const rlim_t limit = 16 * 1024;  // far above the older backup, far below the new one
    ASSERT_LT(older.size(), limit);

    std::string answer =
        call_with_file_size_limit(db_path, "export_data", {{"filePath", backup}}, limit);

    EXPECT_EQ(answer, "err:" + files::os_error_text(EFBIG));
    EXPECT_EQ(read_bytes(backup), older);
    EXPECT_EQ(names_in(folder.path() / "backups"), std::set<std::string>{"backup.json"})
        << "a partial file was left beside the backup";
}

}  // namespace
}  // namespace lq::faults
