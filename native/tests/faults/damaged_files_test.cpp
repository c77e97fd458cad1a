// Damaged inputs from outside: a database file that is no database or was cut short, and backup
// files that are not what the import expects. Each gives a clear text and loses nothing.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "faults/fault_support.h"
#include "lib/commands/open_database.h"

namespace lq::faults {
namespace {

// Repeats a plain-text line until the file holds at least 8192 bytes. Opening must fail while
// running migrations and leave every byte as written.
TEST(DamagedDatabaseFile, NotADatabaseStopsStartUpAndIsLeftAsItWas) {
    TempFolder folder;
    std::string db = folder.file("larkhollow.db");
    std::string bytes;
    while (bytes.size() < 8192) bytes += "These are somebody's notes, not an SQLite database.\n";
    write_bytes(db, bytes);

    auto opened = app::open_database(db);
    ASSERT_FALSE(opened);
    // Error texts are compared exactly, so any change in wording fails here.
    EXPECT_EQ(opened.error().text(), "Failed to run migrations: file is not a database");
    EXPECT_EQ(read_bytes(db), bytes);
}

TEST(DamagedDatabaseFile, TruncatedDatabaseStopsStartUpAndIsLeftAsItWas) {
    TempFolder folder;
    std::string db = folder.file("larkhollow.db");
    {
        // The client goes out of scope at the closing brace, which closes the database before its
        // bytes are read and cut.
        TestClient client(db);
        std::string student = seed_small_data(client);
        // Enough rows for the file to span many pages.
        for (int i = 0; i < 200; ++i) {
            // Two hundred cards with questions over 200 characters each make the file span many
            // pages.
            client.must("create_card", {{"studentId", student},
                                        {"question", std::string(200, 'q') + std::to_string(i)},
                                        {"answer", "a"}});
        }
    }
    std::string whole = read_bytes(db);
    // The file must exceed 16 × 4096 = 65536 bytes, so halving it removes at least 32768 bytes of
    // pages.
    ASSERT_GT(whole.size(), 16u * 4096u);
    std::filesystem::resize_file(db, whole.size() / 2);
    // Read after the resize, so the check below compares against the cut file, not the whole one.
    std::string cut = read_bytes(db);

    auto opened = app::open_database(db);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(), "Failed to run migrations: database disk image is malformed");
    EXPECT_EQ(read_bytes(db), cut);
}

// One bad backup. name labels the test instance and its printout, bytes is written as the backup
// file, and reply is the exact error text expected.
struct BadBackup {
    const char* name;
    std::string bytes;
    std::string reply;
};

// gtest prints a case by its name instead of its bytes, which can run to a million characters.
void PrintTo(const BadBackup& backup, std::ostream* out) { *out << backup.name; }

class DamagedBackupFile : public ::testing::TestWithParam<BadBackup> {};

TEST_P(DamagedBackupFile, ImportAnswersAClearTextAndChangesNothing) {
    TempFolder folder;
    TestClient client(folder.file("larkhollow.db"));
    seed_small_data(client);
    // The snapshot taken before the import is compared afterwards, and in_transaction must be
    // false, so a failed import changes no row and leaves no transaction open.
    std::string before = table_snapshot(client);
    std::string backup = folder.file("backup.json");
    write_bytes(backup, GetParam().bytes);

    Reply reply = client.call("import_data", {{"filePath", backup}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, Json(GetParam().reply));
    EXPECT_EQ(table_snapshot(client), before);
    EXPECT_FALSE(client.in_transaction());
    // The import must also leave the backup file exactly as written.
    EXPECT_EQ(read_bytes(backup), GetParam().bytes);
}

// The prefix {"notes": is 10 characters, so this text is 1000010 long. Its parse error's column
// equals that length, the end of input.
std::string unclosed_brackets() {
    return "{\"notes\": " + std::string(1'000'000, '[');
}

// The EndsAfterAComma text is 67 characters long, so its column 67 is likewise the end of input,
// as in the bracket case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBackupFile,
    ::testing::Values(
        BadBackup{"InvalidUtf8",
                  "{\"students\": [{\"id\": \"a\xff\", \"display_name\": \"x\", \"grade_range\": "
                  "\"y\"}], \"subjects\": [], \"cards\": [], \"attempts\": []}",
                  "Cannot read file: stream did not contain valid UTF-8"},
        BadBackup{"ByteOrderMark",
                  "\xef\xbb\xbf{\"students\": [], \"subjects\": [], \"cards\": [], \"attempts\": []}",
                  "Invalid backup file format: expected value at line 1 column 1"},
        BadBackup{"Empty", "", "Invalid backup file format: EOF while parsing a value at line 1 column 0"},
        BadBackup{"EndsAfterAComma", "{\"students\": [{\"id\": \"a\", \"display_name\": \"x\", \"grade_range\": \"y\"},",
                  "Invalid backup file format: EOF while parsing a value at line 1 column 67"},
        BadBackup{"MillionUnclosedBracketsInUnknownKey", unclosed_brackets(),
                  "Invalid backup file format: EOF while parsing a list at line 1 column " +
                      std::to_string(unclosed_brackets().size())}),
    [](const ::testing::TestParamInfo<BadBackup>& info) { return std::string(info.param.name); });

// Inserts a "notes" key holding a million properly closed nested brackets ahead of a real export's
// keys. The import must skip that key and still import every row.
TEST(DeeplyNestedBackup, MillionNestedBracketsInUnknownKeyAreSkippedAndTheRowsImport) {
    TempFolder folder;
    TestClient client(folder.file("larkhollow.db"));
    seed_small_data(client);
    std::string before = table_snapshot(client);
    std::string backup = folder.file("backup.json");
    Json exported = client.must("export_data", {{"filePath", backup}});
    ASSERT_TRUE(exported.is_string());

    std::string text = read_bytes(backup);
    ASSERT_EQ(text.front(), '{');
    std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // Replaces the export's opening brace with the new key and a comma, so the exported keys
    // follow unchanged.
    write_bytes(backup, "{\"notes\": " + deep + "," + text.substr(1));

    Json reply = client.must("import_data", {{"filePath", backup}});
    EXPECT_EQ(reply, Json("Import successful! Added 1 students, 1 subjects, 1 cards, and 1 attempts."));
    // The imported rows are the ones exported from this same database, so the tables must equal
    // the earlier snapshot.
    EXPECT_EQ(table_snapshot(client), before);
}

}  // namespace
}  // namespace lq::faults
