// export_data and import_data answer the store's message texts unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/command_fixture.h"

namespace lq::app::testing {
namespace {

using shell::Json;

// Builds the one-member argument object that both backup commands take, as JSON text ready for the
// fixture's ok and err helpers.
std::string path_args(const std::string& path) { return Json({{"filePath", path}}).dump(); }

using BackupCommands = CommandTest;

// One row of each kind is stored first, so both success messages can be compared as whole texts
// with every count at 1.
TEST_F(BackupCommands, ExportThenImportReplyTheirMessages) {
    const std::string ann = add_student("Ann");
    const std::string math = add_subject("Math");
    ok("create_card", Json({{"studentId", ann}, {"subjectId", math}, {"question", "q"}}).dump());
    // The reply of create_card is not used here; the card's id is read straight from the cards
    // table, which holds only this one card.
    const std::string card = texts("SELECT id FROM cards").at(0);
    ok("save_attempt", Json({{"studentId", ann}, {"cardId", card}, {"isCorrect", true}}).dump());

    const std::string file = folder().file("backup.json");
    EXPECT_EQ(ok("export_data", path_args(file)),
              R"("Backup verified! Safe to restore. Includes 1 students, 1 subjects, 1 cards, and 1 attempts.")");
    // Deleting the student before the import means the final get_students can only show Ann if the
    // import brought her back, under the same id as before.
    ok("delete_student", Json({{"id", ann}}).dump());
    EXPECT_EQ(ok("import_data", path_args(file)),
              R"("Import successful! Added 1 students, 1 subjects, 1 cards, and 1 attempts.")");
    EXPECT_EQ(ok("get_students", "{}"), R"([{"id":")" + ann + R"(","name":"Ann"}])");
}

// Error texts are compared whole: the store's message reaches the reply with nothing added in
// front of it.
TEST_F(BackupCommands, FailuresAreTheStoresTextsAlone) {
    EXPECT_EQ(err("export_data", path_args(folder().file("missing/dir/backup.json"))),
              "No such file or directory (os error 2)");
    EXPECT_EQ(err("import_data", path_args(folder().file("absent.json"))),
              "Cannot read file: No such file or directory (os error 2)");

    const std::string not_backup = folder().file("not-backup.json");
    // Valid JSON that is an array rather than a backup object, so the file reads fine and only the
    // format check fails.
    std::ofstream(not_backup) << "[1, 2]";
    const std::string ann = add_student("Ann");
    const std::string text = err("import_data", path_args(not_backup));
    // rfind with start position 0 matches only at the front, so just the prefix is fixed and the
    // rest of the store's message may vary.
    EXPECT_EQ(text.rfind("Invalid backup file format: ", 0), 0u) << text;
    // The student added before the failed import is still listed, unchanged.
    EXPECT_EQ(ok("get_students", "{}"), R"([{"id":")" + ann + R"(","name":"Ann"}])");
}

TEST_F(BackupCommands, ExportOntoTheProgramsOwnFilesIsRefusedAndTheProgramGoesOn) {
    const std::string ann = add_student("Ann");
    const std::string folder_of_db = std::filesystem::path(db_path()).parent_path().string();
    const std::string own_data = "this file belongs to the program's own data; choose another file for the backup";
    // Each of the program's own files is paired with its exact refusal text; only the database
    // itself gets a text of its own.
    const std::pair<std::string, std::string> refused[] = {
        {db_path(), "this file is the program's own database; choose another file for the backup"},
        {db_path() + "-journal", own_data},
        {db_path() + "-wal", own_data},
        {folder_of_db + "/instance.lock", own_data},
    };
    for (const auto& [path, refusal] : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(err("export_data", path_args(path)), refusal);
        // A refused export must not create the side file; the database already exists, so that one
        // check is skipped for it.
        if (path != db_path()) EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Adding a student after all the refusals shows the client still writes to the same database.
    const std::string bo = add_student("Bo");
    // As at the next start: the file opens and migrates, with both students.
    auto reopened = CommandClient::open(db_path());
    ASSERT_TRUE(reopened) << reopened.error().text();
    EXPECT_EQ(reopened.value()->call("get_students", Json::object()).text,
              R"([{"id":")" + ann + R"(","name":"Ann"},{"id":")" + bo + R"(","name":"Bo"}])");
}

TEST_F(BackupCommands, AMissingPathIsRefusedAndWritesNothing) {
    EXPECT_EQ(err("export_data", "{}"),
              "invalid args `filePath` for command `export_data`: command export_data missing "
              "required key filePath");
    EXPECT_EQ(err("import_data", R"({"filePath":null})"),
              "invalid args `filePath` for command `import_data`: invalid type: null, expected a "
              "string");
    EXPECT_EQ(err("export_data", R"({"filePath":5})"),
              "invalid args `filePath` for command `export_data`: invalid type: integer `5`, "
              "expected a string");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(db_path()).parent_path())) {
        ++files;
    }
    // A count of 1 shows that none of the three refused calls left a file beside the database.
    EXPECT_EQ(files, 1u);  // only the database
}

}  // namespace
}  // namespace lq::app::testing
