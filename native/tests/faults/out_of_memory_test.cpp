// An import or export that runs out of memory (an address-space limit on a command host process):
// the operation fails in the words of the step that ran out (the import's reading, checking or
// inserting; the export's "out of memory"), the data and any older backup are untouched, no
// partial file is left, and the lock stays usable, so the next command works in the same process
// under the same limit.
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "faults/command_host_process.h"
#include "faults/fault_support.h"

namespace lq::faults {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr std::size_t kMiB = 1024 * 1024;

// Adds `megabytes` of long cards to the seeded database in one statement.
void add_bulk_megabytes(TestClient& client, const std::string& student, int megabytes) {
    add_bulk_cards(client, student, static_cast<int>(megabytes * kMiB / 1000), 1000);
}

std::string snapshot_of(const std::string& db_path) {
    TestClient client(db_path);
    return table_snapshot(client);
}

// Runs `command` in a fresh command host that may use only `room` bytes more than it uses once
// started, then get_students in the same process under the same limit; describes both answers
// and whether the data is as before.
std::string run_with_little_memory(const std::string& db_path, const std::string& command,
                                   const Json& args, std::size_t room) {
    const std::string before = snapshot_of(db_path);
    std::string outcome;
    {
        CommandHostProcess host(db_path);
        if (!host.call("get_settings").ok) return "the command host did not start";
        if (!host.limit_address_space(room)) return "the address space could not be limited";
        outcome = reply_text(host.call(command, args));
        outcome += host.call("get_students").ok ? "\nnext command works" : "\nnext command fails";
        const int status = host.finish();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            outcome += "\nthe command host ended with status " + std::to_string(status);
        }
    }
    return outcome + (snapshot_of(db_path) == before ? "\ndata untouched" : "\ndata changed");
}

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (kAddressSanitizer) {
            GTEST_SKIP() << "AddressSanitizer reserves the address space a limit would take away";
        }
    }
};

TEST_F(OutOfMemory, ImportAnswersInTheWordsOfTheStepThatRanOutAndKeepsTheLockUsable) {
    TempFolder folder;
    const std::string db_path = folder.file("larkhollow.db");
    const std::string backup = folder.file("big.json");
    // One card with a long question: reading the file holds its text, checking it holds the
    // question once more beside the text, and inserting it holds it (and the row made of it)
    // beside that again, so that each step needs clearly more room than the one before.
    const std::size_t question = 16 * kMiB;
    {
        TestClient client(db_path);
        std::string student = seed_small_data(client);
        add_bulk_cards(client, student, 1, static_cast<int>(question));
        client.must("export_data", {{"filePath", backup}});
        // The database then differs from the backup, so an import that went through would show.
        client.must("delete_all_cards", {{"studentId", student}});
    }
    const std::size_t file_size = std::filesystem::file_size(backup);
    ASSERT_GT(file_size, question);

    // Only a failure after "BEGIN;" is one that was rolled back; before it, nothing was begun.
    const struct {
        const char* what;
        std::size_t room;
        const char* answer;
    } cases[] = {
        {"less room than the file's text", file_size / 2,
         "Cannot read file: Cannot allocate memory (os error 12)"},
        {"room for the text, not for checking it", file_size + question / 2,
         "Invalid backup file format: out of memory"},
        {"room for checking the text, not for inserting its rows", file_size + question * 7 / 4,
         "Import failed and was safely rolled back. Your current data is untouched. Error: out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_with_little_memory(db_path, "import_data", {{"filePath", backup}}, c.room),
                  "err:" + std::string(c.answer) + "\nnext command works\ndata untouched");
    }
}

TEST_F(OutOfMemory, ExportAnswersOutOfMemoryLeavesNoFileAndKeepsTheLockUsable) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "backups");
    const std::string db_path = folder.file("larkhollow.db");
    const std::string backup = (folder.path() / "backups" / "backup.json").string();
    const int megabytes = 32;
    std::string older;
    {
        TestClient client(db_path);
        std::string student = seed_small_data(client);
        client.must("export_data", {{"filePath", backup}});
        older = read_bytes(backup);
        add_bulk_megabytes(client, student, megabytes);
    }

    // The export holds the text it writes from the rows (which later takes the read-back too).
    const struct {
        const char* what;
        std::size_t room;
    } cases[] = {
        {"room for less than half of the text", megabytes / 2 * kMiB},
        {"room for most of the text but not all of it", megabytes * 3 / 4 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_with_little_memory(db_path, "export_data", {{"filePath", backup}}, c.room),
                  "err:out of memory\nnext command works\ndata untouched");
        EXPECT_EQ(read_bytes(backup), older);
        EXPECT_EQ(names_in(folder.path() / "backups"), std::set<std::string>{"backup.json"})
            << "a partial file was left beside the backup";
    }
}

}  // namespace
}  // namespace lq::faults
