// Backup export and import against real files and a real database file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/migrations/migrations.h"
#include "db/queries/attempts.h"
#include "db/queries/backup.h"
#include "db/queries/settings.h"
#include "db/sql_trace.h"
#include "db/test_database.h"

namespace lq::db {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The exact bytes an export writes for an empty database: the four lists in the order students,
// subjects, cards, attempts, two-space indentation and no final line feed. Later tests both expect
// it from an export and feed it to the import.
constexpr const char* kEmptyDocument =
    "{\n  \"students\": [],\n  \"subjects\": [],\n  \"cards\": [],\n  \"attempts\": []\n}";

// Reads the whole file as raw bytes. A file that cannot be opened reads as "", because the
// iterator over a failed stream yields nothing, so a missing file and an empty one look alike
// here.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file and writes the text as given. Nothing is checked, so a failed open
// writes nothing and the test goes on.
void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Names of the folder's entries, without "." and "..", which the iterator skips. The tests compare
// these sets to show that an export leaves no extra file beside its target.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// The first column of the first row of `sql`, as text ("" when there is none).
std::string scalar_text(Connection& connection, const char* sql) {
    // Starts as null so that the finalize below is a harmless no-op when the prepare fails.
    sqlite3_stmt* statement = nullptr;
    std::string text;
    // The checks run in order and stop at the first that fails, so a failed prepare, no row, or a
    // NULL value each leave the text empty.
    if (sqlite3_prepare_v2(connection.handle(), sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return text;
}

// Every row of the four tables and the settings row, as one comparable text.
std::string snapshot(Connection& connection) {
    // Each value is prefixed with its SQLite storage type code, so integer 1 and text '1' compare
    // as different. A "--" line ends each table, so a row that moves from one table to the next
    // still changes the text.
    std::string all;
    for (const char* sql :
         {"SELECT id, display_name, grade_range FROM students ORDER BY id",
          "SELECT id, name, is_published FROM subjects ORDER BY id",
          "SELECT id, type, question, choices, accepted_answers, source, status, grade_range, "
          "difficulty, subject_id, student_id FROM cards ORDER BY id",
          "SELECT id, student_id, card_id, submitted_answer, is_correct, attempt_number, "
          "attempted_at FROM attempts ORDER BY id",
          "SELECT * FROM settings"}) {
        sqlite3_stmt* statement = nullptr;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void, and this one returns the text.
        EXPECT_EQ(sqlite3_prepare_v2(connection.handle(), sql, -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const int type = sqlite3_column_type(statement, i);
                const auto* text = sqlite3_column_text(statement, i);
                // A NULL column gives its type code and an empty text, for example "5:|", so it
                // stays distinct from an empty string, which gives "3:|".
                all += std::to_string(type) + ":" + (text ? reinterpret_cast<const char*>(text) : "") + "|";
            }
            all += "\n";
        }
        sqlite3_finalize(statement);
        all += "--\n";
    }
    return all;
}

// A small but complete data set: two students, a published and an unpublished subject, cards
// with and without a subject, attempts with ids that leave gaps, and a PIN.
void fill(lq::testing::MigratedDatabase& db) {
    // The quotes in this name and the tab and non-ASCII letter in the next one make the export
    // escape them in its JSON strings.
    db.add_student("s1", "Ada \"the\" Learner");
    db.add_student("s2", "Bo\u00e9\ttab");
    db.add_subject("sub1", "Reading");
    db.add_subject("sub2", "Maths");
    // Only sub1 is published; sub2 keeps the column's default, so both values of the flag reach
    // the backup.
    db.exec("UPDATE subjects SET is_published = 1 WHERE id = 'sub1'");
    // The choices hold JSON-looking text that is stored and exported as a plain string, which is
    // why a later test expects escaped quotes. c2 has no subject, so it exports "subject_id":
    // null. In SQL, 'Q\n2' is a backslash and an n, not a line feed.
    db.exec("INSERT INTO cards (id, type, question, choices, accepted_answers, subject_id, "
            "student_id) VALUES ('c1', 'multiple_choice', 'TF?', '[\"*True\",\"False\"]', "
            "'[\"True\"]', 'sub1', 's1'), ('c2', 'text', 'Q\\n2', '[]', '[\"a\"]', NULL, 's2')");
    // The ids 3, 7 and 8 leave gaps that a backup must keep. After an import into a fresh
    // database, the next attempt gets id 9.
    db.exec("INSERT INTO attempts (id, student_id, card_id, submitted_answer, is_correct, "
            "attempt_number, attempted_at) VALUES (3, 's1', 'c1', 'Not tracked yet', 1, 1, "
            "'2024-03-05 14:07:09'), (7, 's1', 'c1', 'Not tracked yet', 0, 2, "
            "'2024-03-05 14:08:00'), (8, 's2', 'c2', 'Not tracked yet', 1, 1, "
            "'2024-03-06 09:00:00')");
    // A settings row with a PIN and its questions. A backup must carry none of this, and an import
    // must leave it as it was.
    ASSERT_TRUE(store_pin_and_questions(db.connection(), "1234", "Pet?", "Rex", "Town?", "Oslo"));
}

class Backup : public ::testing::Test {
protected:
    lq::testing::MigratedDatabase db;
    lq::testing::TempFolder files;
};

TEST_F(Backup, EmptyDatabaseExportsTheSeventyOneByteDocument) {
    const std::string path = files.file("backup.json");
    auto result = export_backup(db.connection(), path);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result,
              "Backup verified! Safe to restore. Includes 0 students, 0 subjects, 0 cards, and 0 "
              "attempts.");
    const std::string content = read_file(path);
    EXPECT_EQ(content, kEmptyDocument);
    // 71 bytes; the export writes the document exactly, with no trailing line feed.
    EXPECT_EQ(content.size(), 71u);
    // Only the target is left, so whatever the export writes on the way is gone when it returns.
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
}

TEST_F(Backup, ExportReportsTheCountsAndReplacesAnOldFile) {
    fill(db);
    const std::string path = files.file("backup.json");
    // The old file is 5000 bytes, much longer than the new document. Any stale tail would show in
    // the content.back() check below.
    write_file(path, std::string(5000, 'x'));
    ::chmod(path.c_str(), 0640);
    auto result = export_backup(db.connection(), path);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result,
              "Backup verified! Safe to restore. Includes 2 students, 2 subjects, 2 cards, and 3 "
              "attempts.");
    const std::string content = read_file(path);
    EXPECT_THAT(content, StartsWith("{\n  \"students\": [\n    {\n      \"id\": "));
    EXPECT_THAT(content, HasSubstr("\"choices\": \"[\\\"*True\\\",\\\"False\\\"]\""));
    EXPECT_THAT(content, HasSubstr("\"subject_id\": null"));
    EXPECT_EQ(content.find("1234"), std::string::npos);  // no settings in a backup
    EXPECT_EQ(content.find("Pet?"), std::string::npos);
    EXPECT_EQ(content.back(), '}');
    // The replaced file keeps its permissions; nothing else is left in the folder.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
}

TEST_F(Backup, NewExportFileGetsTheUsualPermissions) {
    // With mask 027, a file created with 0666 gets 0666 & ~027 = 0640, which the check below
    // expects.
    const mode_t old_mask = ::umask(027);
    auto result = export_backup(db.connection(), files.file("new.json"));
    ::umask(old_mask);
    ASSERT_TRUE(result) << result.error();
    struct stat info {};
    ASSERT_EQ(::stat(files.file("new.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(Backup, ExportThroughALinkReplacesTheFileItPointsTo) {
    const std::string real = files.file("real.json");
    const std::string link = files.file("link.json");
    write_file(real, "old");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    auto result = export_backup(db.connection(), link);
    ASSERT_TRUE(result) << result.error();
    // The link itself must stay a link, with the target file behind it rewritten and no third name
    // made.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), kEmptyDocument);
    EXPECT_EQ(names_in(files.path()), (std::set<std::string>{"link.json", "real.json"}));
}

TEST_F(Backup, ExportThroughALinkWhoseFileIsMissingMakesThatFileAndKeepsTheLink) {
    const fs::path links = files.path() / "links";
    const fs::path made = files.path() / "made";
    fs::create_directory(links);
    fs::create_directory(made);
    // The relative texts are read from the links' folder, which is not the working folder.
    ASSERT_NE(fs::current_path(), links);
    // A link whose text leads to yet another link. It is read relative to the links folder, so it
    // ends at made/chain.json, which does not exist yet.
    ASSERT_EQ(::symlink("../made/chain.json", (links / "chain-end.json").c_str()), 0);
    struct Case {
        const char* what;
        fs::path link;
        std::string text;
        fs::path file;
    };
    // Each case names the file the link should lead to. The chain case goes from chain.json to the
    // absolute path of chain-end.json, then on to made/chain.json.
    const Case cases[] = {
        {"absolute", links / "absolute.json", (made / "absolute.json").string(), made / "absolute.json"},
        {"relative", links / "relative.json", "../made/relative.json", made / "relative.json"},
        {"a bare name, in the link's own folder", links / "bare.json", "bare-file.json", links / "bare-file.json"},
        {"a chain of links", links / "chain.json", (links / "chain-end.json").string(), made / "chain.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::symlink(c.text.c_str(), c.link.c_str()), 0);
        auto result = export_backup(db.connection(), c.link.string());
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(read_file(c.file.string()), kEmptyDocument);
        ASSERT_TRUE(fs::is_symlink(c.link));
        // The link's text is unchanged, so the export wrote through the link and did not replace
        // it with a file.
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.text);
    }
    // The bare-name case made its file in the links folder, so only the other three files appear
    // under made.
    EXPECT_EQ(names_in(made), (std::set<std::string>{"absolute.json", "chain.json", "relative.json"}));
    EXPECT_EQ(names_in(links), (std::set<std::string>{"absolute.json", "bare-file.json", "bare.json",
                                                       "chain-end.json", "chain.json", "relative.json"}));
}

TEST_F(Backup, ExportThroughALinkThatLeadsNowhereAnswersWhatAPlainCreateWould) {
    const fs::path links = files.path() / "links";
    fs::create_directory(links);
    struct Case {
        const char* what;
        std::string name;
        std::string text;
        std::string error;
    };
    // The two loop ends, the self link, a missing folder and a trailing slash each fail at open.
    // The expected texts are the system's messages with " (os error N)" appended.
    const Case cases[] = {
        {"a loop of two links", "loop-a.json", "loop-b.json", "Too many levels of symbolic links (os error 40)"},
        {"the other end of that loop", "loop-b.json", "loop-a.json",
         "Too many levels of symbolic links (os error 40)"},
        {"a link to itself", "self.json", "self.json", "Too many levels of symbolic links (os error 40)"},
        {"a link into a missing folder", "into-missing.json", "missing/backup.json",
         "No such file or directory (os error 2)"},
        {"a link to a folder's name", "to-folder.json", "new-folder/", "Is a directory (os error 21)"},
    };
    // All the links are made before any export, so each end of the loop already exists when the
    // other is followed.
    for (const Case& c : cases) ASSERT_EQ(::symlink(c.text.c_str(), (links / c.name).c_str()), 0);
    const std::set<std::string> names_before = names_in(links);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (links / c.name).string();
        auto result = export_backup(db.connection(), path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        // What a plain create of the path answers (and it makes nothing either).
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        // errno is captured at once, before later calls can change it, and is turned into the same
        // text the export reported.
        const int plain_error = errno;
        ASSERT_LT(fd, 0);
        EXPECT_EQ(result.error(), std::string(std::strerror(plain_error)) + " (os error " +
                                      std::to_string(plain_error) + ")");
        EXPECT_EQ(fs::read_symlink(path).string(), c.text);
    }
    // No case made a file, whether inside the links folder or beside it.
    EXPECT_EQ(names_in(links), names_before);
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"links"});
}

TEST_F(Backup, ExportOntoTheDatabaseFileItselfIsRefusedAndTheDatabaseGoesOnWorking) {
    fill(db);
    const fs::path db_folder = fs::path(db.path()).parent_path();
    const std::string link = files.file("link.json");
    const std::string link_to_link = files.file("link-to-link.json");
    const std::string hard_link = files.file("hard-link.json");
    ASSERT_EQ(::symlink(db.path().c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink("link.json", link_to_link.c_str()), 0);
    // A hard link shares no path text with the database, so only the file's identity ties this
    // name to it.
    ASSERT_EQ(::link(db.path().c_str(), hard_link.c_str()), 0);
    const std::pair<const char*, std::string> names[] = {
        {"its own path", db.path()},
        {"another path to it", (db_folder / "." / ".." / db_folder.filename() / "larkhollow.db").string()},
        {"a link to it", link},
        {"a link to that link", link_to_link},
        {"a hard link to it", hard_link},
    };
    const std::set<std::string> db_folder_names = names_in(db_folder);
    const std::set<std::string> file_names = names_in(files.path());
    int written = 0;
    for (const auto& [what, path] : names) {
        SCOPED_TRACE(what);
        // Read again on each pass, because the insert at the end of each pass changes the database
        // file.
        const std::string bytes = read_file(db.path());
        auto result = export_backup(db.connection(), path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  "this file is the program's own database; choose another file for the backup");
        EXPECT_EQ(read_file(db.path()), bytes);
        EXPECT_EQ(names_in(db_folder), db_folder_names);
        EXPECT_EQ(names_in(files.path()), file_names);
        // The connection goes on writing.
        ASSERT_TRUE(insert_attempt(db.connection(), "s2", "c2", true));
        ++written;
    }
    // The refusal left the link itself in place.
    EXPECT_TRUE(fs::is_symlink(link));

    // A copy of the database is another file, and is replaced like any other.
    const std::string copy = files.file("copy.db");
    // A byte-for-byte copy is still a different file, so it is not refused, and the export
    // overwrites it.
    fs::copy_file(db.path(), copy);
    auto copied = export_backup(db.connection(), copy);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_THAT(read_file(copy), StartsWith("{\n  \"students\": ["));

    // The file opens and migrates as at the next start, with every row written.
    auto reopened = Connection::open(db.path());
    ASSERT_TRUE(reopened) << reopened.error().message;
    auto migrated = run_migrations(*reopened);
    ASSERT_TRUE(migrated) << migrated.error().message;
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reopened->handle(), "SELECT count(*) FROM attempts", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // fill made 3 attempts, and each of the five refusals added one, so 8 rows are expected.
    EXPECT_EQ(sqlite3_column_int(statement, 0), 3 + written);
    sqlite3_finalize(statement);
}

// The program's own files, told apart by the database's file and folder as they were when it was
// opened: after the data folder has been moved (its old name leads nowhere), the database by its
// folder's new name, the files SQLite makes beside it and the files named as the program's own
// there are all refused, whether they exist yet or not, and nothing is written or made. Other
// files in that folder stay ordinary targets, and the database goes on working.
TEST(BackupOwnFiles, ExportOntoTheProgramsOwnFilesIsRefusedAlsoAfterTheFolderMoved) {
    lq::testing::TempFolder files;
    const fs::path data = files.path() / "data";
    fs::create_directory(data);
    // This test builds its own database in a "data" folder it can later rename, which is why it
    // does not use the fixture.
    Connection connection = lq::testing::open_or_fail((data / "larkhollow.db").string());
    ASSERT_TRUE(run_migrations(connection));
    for (const char* name : {"Ann", "Bo"}) {
        // ?1 is bound once and used for both the id and the display name.
        ASSERT_TRUE(execute(connection, "INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?1, 'K')",
                            std::string(name)));
    }
    const fs::path moved = files.path() / "moved";
    // The folder is renamed while the connection stays open, so "data/larkhollow.db" now leads
    // nowhere.
    fs::rename(data, moved);
    write_file((moved / "instance.lock").string(), "window x11 :0 123\n");
    // Links from elsewhere to a file that does not exist yet, and to one that does.
    fs::create_directory(files.path() / "elsewhere");
    // This link points at a WAL file that does not exist, so the refusal cannot depend on the file
    // being there.
    fs::create_symlink(moved / "larkhollow.db-wal", files.path() / "elsewhere" / "to-wal.json");
    fs::create_symlink(moved / "instance.lock", files.path() / "elsewhere" / "to-lock.json");

    // Extra names passed to the export and treated as the program's own, besides the files tied to
    // the database.
    constexpr std::string_view also_own[] = {"instance.lock"};
    const std::string database = "this file is the program's own database; choose another file for the backup";
    const std::string own_data = "this file belongs to the program's own data; choose another file for the backup";
    const struct {
        const char* what;
        fs::path path;
        const std::string& refusal;
    } cases[] = {
        {"the database by its folder's new name", moved / "larkhollow.db", database},
        {"its rollback journal", moved / "larkhollow.db-journal", own_data},
        {"its write-ahead log", moved / "larkhollow.db-wal", own_data},
        {"its shared-memory index", moved / "larkhollow.db-shm", own_data},
        {"a super-journal", moved / "larkhollow.db-mj1A2B3C94F", own_data},
        {"the instance lock, which exists", moved / "instance.lock", own_data},
        {"a link to the write-ahead log, which does not exist", files.path() / "elsewhere" / "to-wal.json", own_data},
        {"a link to the instance lock", files.path() / "elsewhere" / "to-lock.json", own_data},
    };
    // Taken once before the loop, since no refused export may add or remove a name.
    const std::set<std::string> moved_names = names_in(moved);
    const std::set<std::string> elsewhere_names = names_in(files.path() / "elsewhere");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The database's bytes before each attempt; a refusal must not change them.
        const std::string bytes = read_file((moved / "larkhollow.db").string());
        auto result = export_backup(connection, c.path.string(), also_own);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.refusal);
        EXPECT_EQ(read_file((moved / "larkhollow.db").string()), bytes);
        // The lock file's content is untouched, even in the cases that name it directly or through
        // a link.
        EXPECT_EQ(read_file((moved / "instance.lock").string()), "window x11 :0 123\n");
        EXPECT_EQ(names_in(moved), moved_names);
        EXPECT_EQ(names_in(files.path() / "elsewhere"), elsewhere_names);
        // The connection goes on reading (SQLite itself refuses writes to a file whose folder
        // moved since it was opened).
        EXPECT_EQ(scalar_text(connection, "SELECT group_concat(display_name) FROM students"), "Ann,Bo");
    }

    // Files of other names beside the database are backups like any other; so is the lock's name
    // where the program does not call it its own.
    const struct {
        const char* what;
        fs::path path;
        std::span<const std::string_view> also_own;
    } ordinary[] = {
        {"a backup beside the database", moved / "backup.json", also_own},
        {"a name that begins like the database's", moved / "larkhollow.db.json", also_own},
        {"a name that begins like its journal's", moved / "larkhollow.db-journal.json", also_own},
        {"a super-journal's name in lower case", moved / "larkhollow.db-mj1a2b3c94f", also_own},
        {"the lock's name, not named as the program's own", moved / "instance.lock", {}},
    };
    for (const auto& c : ordinary) {
        SCOPED_TRACE(c.what);
        auto result = export_backup(connection, c.path.string(), c.also_own);
        ASSERT_TRUE(result) << result.error();
        // Two students, as inserted; nothing was written by the refused exports in the first loop.
        EXPECT_EQ(*result, "Backup verified! Safe to restore. Includes 2 students, 0 subjects, 0 cards, and 0 attempts.");
    }
}

TEST_F(Backup, ExportFileErrorsAreTheSystemsTextAlone) {
    fs::create_directory(files.path() / "folder");
    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {files.file("missing/backup.json"), "No such file or directory (os error 2)"},
        {files.file("folder"), "Is a directory (os error 21)"},
        {files.file("folder") + "/", "Is a directory (os error 21)"},
        {"", "No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = export_backup(db.connection(), c.path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
    // None of the failures made a file, and nothing was made inside the folder.
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(files.path() / "folder"));
}

TEST_F(Backup, ExportIntoAFolderThatMayNotBeWrittenKeepsAnOldFileThatMayNotBeWritten) {
    // Root ignores these mode bits, so the refusal this test expects would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path folder = files.path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "backup.json").string();
    write_file(path, "the good backup");
    // (An old file that may be written is written in place there.)
    ::chmod(path.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    auto result = export_backup(db.connection(), path);
    ::chmod(folder.c_str(), 0755);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Permission denied (os error 13)");
    EXPECT_EQ(read_file(path), "the good backup");
}

TEST_F(Backup, FailedWriteLeavesTheOldBackupByteForByte) {
    fill(db);
    const std::string path = files.file("backup.json");
    const std::string good = "{\"the\": \"good backup\"}\n" + std::string(100, ' ');
    write_file(path, good);

    // A child process whose file size limit stops the write half way.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64-byte file size limit, smaller than the document fill's data produces, so the write
        // stops partway.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child opens its own connection on the same file, rather than using the parent's.
        auto connection = Connection::open(db.path());
        if (!connection) ::_exit(2);
        auto result = export_backup(*connection, path);
        ::_exit(!result && result.error() == "File too large (os error 27)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not fail with the size limit's error";
    // The parent finds the old bytes intact and no leftover file, even though the child's write
    // was cut short.
    EXPECT_EQ(read_file(path), good);
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"backup.json"});
}

TEST_F(Backup, NumericTimestampMakesExportFailBeforeAnyFileIsWritten) {
    fill(db);
    // A text that reads as a number is stored as a number by the column's affinity.
    db.exec("UPDATE attempts SET attempted_at = '20240305' WHERE id = 7");
    // Confirms the value really is stored as an integer, which the export refuses for
    // attempted_at.
    ASSERT_EQ(db.integer("SELECT typeof(attempted_at) = 'integer' FROM attempts WHERE id = 7"), 1);
    const std::string fresh = files.file("fresh.json");
    const std::string existing = files.file("existing.json");
    write_file(existing, "old");
    for (const auto& path : {fresh, existing}) {
        auto result = export_backup(db.connection(), path);
        ASSERT_FALSE(result);
        // Index 6 is attempted_at, the seventh column of the attempts row. The same error for both
        // paths shows the rows are read before any file is touched.
        EXPECT_EQ(result.error(), "Invalid column type Integer at index: 6, name: attempted_at");
    }
    // The new file was never made, and the existing one keeps "old".
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(read_file(existing), "old");
    EXPECT_EQ(names_in(files.path()), std::set<std::string>{"existing.json"});
}

TEST_F(Backup, ExportThenImportRestoresEveryRowAndIdsKeepGrowing) {
    fill(db);
    const std::string path = files.file("backup.json");
    ASSERT_TRUE(export_backup(db.connection(), path));
    const std::string before = snapshot(db.connection());

    // Change everything; attempt ids reach 20 before the import.
    db.add_student("s3");
    db.add_card("c3", std::string("s3"));
    // An id of 20, above any id in the backup. The import deletes this row, yet the check below
    // expects later ids to stay above 20.
    db.exec("INSERT INTO attempts (id, student_id, card_id, is_correct) VALUES (20, 's3', 'c3', 1)");
    db.exec("DELETE FROM attempts WHERE id = 3");
    db.exec("UPDATE students SET display_name = 'changed' WHERE id = 's1'");
    db.exec("UPDATE subjects SET is_published = 0");

    auto result = import_backup(db.connection(), path);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result,
              "Import successful! Added 2 students, 2 subjects, 2 cards, and 3 attempts.");
    // The snapshot includes the settings row, so the import also left the PIN as it was.
    EXPECT_EQ(snapshot(db.connection()), before);  // settings included, unchanged
    // The import ended its own transaction.
    EXPECT_FALSE(db.connection().in_transaction());

    ASSERT_TRUE(insert_attempt(db.connection(), "s1", "c1", true));
    EXPECT_GT(db.integer("SELECT max(id) FROM attempts"), 20);

    // Into a database that never held an attempt: later ids follow the imported ones.
    lq::testing::MigratedDatabase fresh;
    ASSERT_TRUE(import_backup(fresh.connection(), path));
    ASSERT_TRUE(insert_attempt(fresh.connection(), "s2", "c2", false));
    // The imported attempts end at id 8, so the next insert gets 9.
    EXPECT_EQ(fresh.integer("SELECT max(id) FROM attempts"), 9);
    EXPECT_EQ(fresh.integer("SELECT count(*) FROM settings"), 0);  // a backup carries no PIN
}

TEST_F(Backup, ImportOfEmptyListsEmptiesTheTablesButKeepsTheSettings) {
    fill(db);
    const std::string path = files.file("empty.json");
    write_file(path, kEmptyDocument);
    // The PIN column's value is kept so the check below can show that an import of empty lists
    // leaves it unchanged.
    const auto pin_before = db.text("SELECT pin FROM settings");
    auto result = import_backup(db.connection(), path);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "Import successful! Added 0 students, 0 subjects, 0 cards, and 0 attempts.");
    for (const char* table : {"students", "subjects", "cards", "attempts"}) {
        EXPECT_EQ(db.count(std::string("SELECT count(*) FROM ") + table), 0) << table;
    }
    EXPECT_EQ(db.text("SELECT pin FROM settings"), pin_before);
    // The stored PIN still checks as "1234" after the tables were emptied.
    auto pin_ok = check_pin(db.connection(), "1234");
    ASSERT_TRUE(pin_ok);
    EXPECT_TRUE(*pin_ok);
}

TEST_F(Backup, ImportRunsItsStatementsInOrderInOneTransaction) {
    const std::string path = files.file("one.json");
    // Odd but storable values: an is_published of 5, choices that are not JSON, difficulty at
    // INT64_MIN, attempt_number at INT64_MAX, and a card with no subject_id key, which becomes
    // NULL.
    write_file(path, R"({"students":[{"id":"s","display_name":"S","grade_range":"G"}],
"subjects":[{"id":"b","name":"B","is_published":5}],
"cards":[{"id":"c","type":"t","question":"q","choices":"not json","accepted_answers":"[\"x\"]",
 "source":"src","status":"active","grade_range":"g","difficulty":-9223372036854775808,"student_id":"s"}],
"attempts":[{"id":42,"student_id":"s","card_id":"c","submitted_answer":"a","is_correct":7,
 "attempt_number":9223372036854775807,"attempted_at":"whenever"}]})");
    lq::testing::SqlTrace trace(db.connection());
    auto result = import_backup(db.connection(), path);
    ASSERT_TRUE(result) << result.error();
    // Children are deleted before their parents, and parents are inserted before their children,
    // so the foreign keys hold at every step, all between one BEGIN and one COMMIT.
    EXPECT_THAT(
        trace.statements(),
        ElementsAre("BEGIN;", "DELETE FROM attempts;", "DELETE FROM cards;",
                    "DELETE FROM subjects;", "DELETE FROM students;",
                    "INSERT INTO students (id, display_name, grade_range) VALUES (?1, ?2, ?3)",
                    "INSERT INTO subjects (id, name, is_published) VALUES (?1, ?2, ?3)",
                    "INSERT INTO cards (id, type, question, choices, accepted_answers, source, "
                    "status, grade_range, difficulty, subject_id, student_id) VALUES (?1, ?2, ?3, "
                    "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                    "INSERT INTO attempts (id, student_id, card_id, submitted_answer, is_correct, "
                    "attempt_number, attempted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                    "COMMIT;"));
    // Values arrive unchanged, whatever they hold.
    EXPECT_EQ(db.integer("SELECT is_published FROM subjects"), 5);
    EXPECT_EQ(db.text("SELECT choices FROM cards"), "not json");
    EXPECT_EQ(db.integer("SELECT difficulty FROM cards"), INT64_MIN);
    EXPECT_EQ(db.integer("SELECT count(*) FROM cards WHERE subject_id IS NULL"), 1);
    EXPECT_EQ(db.integer("SELECT id FROM attempts"), 42);
    EXPECT_EQ(db.integer("SELECT is_correct FROM attempts"), 7);
    EXPECT_EQ(db.integer("SELECT attempt_number FROM attempts"), INT64_MAX);
    EXPECT_EQ(db.text("SELECT attempted_at FROM attempts"), "whenever");
}

TEST_F(Backup, ImportFileAndFormatErrorsChangeNothing) {
    fill(db);
    const std::string before = snapshot(db.connection());
    fs::create_directory(files.path() / "folder");
    struct Case {
        const char* what;
        std::string content;  // written to the file unless empty and `path` is given
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing file", "", files.file("none.json"),
         "Cannot read file: No such file or directory (os error 2)"},
        {"a folder", "", files.file("folder"), "Cannot read file: Is a directory (os error 21)"},
        {"invalid UTF-8", std::string(kEmptyDocument) + " \xff", "",
         "Cannot read file: stream did not contain valid UTF-8"},
        {"encoded surrogate", "{\"students\": \"\xed\xa0\x80\"}", "",
         "Cannot read file: stream did not contain valid UTF-8"},
        {"not JSON", "hello", "", "Invalid backup file format: expected value at line 1 column 1"},
        {"empty file", "", "", "Invalid backup file format: EOF while parsing a value at line 1 column 0"},
        {"byte-order mark", std::string("\xef\xbb\xbf") + kEmptyDocument, "",
         "Invalid backup file format: expected value at line 1 column 1"},
        {"list missing", "{\"students\":[],\"subjects\":[],\"cards\":[]}", "",
         "Invalid backup file format: missing field `attempts` at line 1 column 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.path;
        if (path.empty()) {
            path = files.file("case.json");
            write_file(path, c.content);
        }
        // A fresh trace per case; its emptiness shows that no statement, not even BEGIN, ran for a
        // failed read or parse.
        lq::testing::SqlTrace trace(db.connection());
        auto result = import_backup(db.connection(), path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_THAT(trace.statements(), ::testing::IsEmpty());
    }
    // The data is unchanged after all cases, because none of them reached the database.
    EXPECT_EQ(snapshot(db.connection()), before);
}

TEST_F(Backup, FailingRowRollsBackAndLeavesTheDataUntouched) {
    fill(db);
    const std::string before = snapshot(db.connection());
    // A valid student. The card and attempt below refer to ids present in neither the file nor the
    // imported rows, so their inserts break a foreign key.
    const std::string student = R"({"id":"n1","display_name":"N","grade_range":"G"})";
    const std::string card_of_ghost_subject =
        R"({"id":"k1","type":"text","question":"q","choices":"[]","accepted_answers":"[\"\"]","source":"parent","status":"active","grade_range":"U","difficulty":1,"subject_id":"ghost","student_id":"n1"})";
    const std::string attempt_of_ghost_card =
        R"({"id":1,"student_id":"n1","card_id":"ghost","submitted_answer":"x","is_correct":1,"attempt_number":1,"attempted_at":"t"})";
    struct Case {
        const char* what;
        std::string document;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"card names a subject not in the file",
         "{\"students\":[" + student + "],\"subjects\":[],\"cards\":[" + card_of_ghost_subject +
             "],\"attempts\":[]}",
         "FOREIGN KEY constraint failed"},
        {"attempt names a card not in the file",
         "{\"students\":[" + student + "],\"subjects\":[],\"cards\":[],\"attempts\":[" +
             attempt_of_ghost_card + "]}",
         "FOREIGN KEY constraint failed"},
        {"two students with one id",
         "{\"students\":[" + student + "," + student + "],\"subjects\":[],\"cards\":[],\"attempts\":[]}",
         "UNIQUE constraint failed: students.id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = files.file("bad.json");
        write_file(path, c.document);
        lq::testing::SqlTrace trace(db.connection());
        auto result = import_backup(db.connection(), path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  "Import failed and was safely rolled back. Your current data is untouched. "
                  "Error: " + c.cause);
        // The deletes had already run inside the transaction, so the closing ROLLBACK is what
        // brings the old rows back, as the snapshot check shows.
        ASSERT_FALSE(trace.statements().empty());
        EXPECT_EQ(trace.statements().back(), "ROLLBACK;");
        EXPECT_FALSE(db.connection().in_transaction());
        EXPECT_EQ(snapshot(db.connection()), before);
    }
}

TEST_F(Backup, FailingBeginIsReportedAlone) {
    const std::string path = files.file("empty.json");
    write_file(path, kEmptyDocument);
    // A transaction is opened by hand, so the import's own BEGIN fails. Its error comes without
    // the rollback wording, since nothing was started.
    ASSERT_TRUE(db.connection().execute_batch("BEGIN;"));
    auto result = import_backup(db.connection(), path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cannot start a transaction within a transaction");
    // The hand-opened transaction is closed so the fixture's database is not left inside it.
    ASSERT_TRUE(db.connection().execute_batch("ROLLBACK;"));
}

TEST_F(Backup, WriteBlockedByAnotherConnectionsReaderRollsBackAndLeavesNoTransactionOpen) {
    fill(db);
    const std::string before = snapshot(db.connection());
    const std::string path = files.file("empty.json");
    write_file(path, kEmptyDocument);

    // Another connection holds a read lock, so the import cannot write to the file: once the
    // busy timeout has run out, it rolls back before it ever comes to COMMIT.
    Connection other = lq::testing::open_or_fail(db.path());
    // A read inside an open transaction makes the other connection hold a shared lock until
    // COMMIT, which blocks the import's writes.
    ASSERT_TRUE(other.execute_batch("BEGIN; SELECT count(*) FROM students;"));

    lq::testing::SqlTrace trace(db.connection());
    auto result = import_backup(db.connection(), path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Import failed and was safely rolled back. Your current data is untouched. Error: "
              "database is locked");
    EXPECT_THAT(trace.statements(), ::testing::Not(::testing::Contains("COMMIT;")));
    EXPECT_EQ(trace.statements().back(), "ROLLBACK;");
    EXPECT_FALSE(db.connection().in_transaction());
    // The lock is released only after the checks, so the import saw it for its whole run.
    ASSERT_TRUE(other.execute_batch("COMMIT;"));
    EXPECT_EQ(snapshot(db.connection()), before);

    // Later writes are not caught in a leftover transaction: another connection sees them.
    db.add_student("later");
    Connection reader = lq::testing::open_or_fail(db.path());
    auto statement = reader.prepare("SELECT count(*) FROM students WHERE id = 'later'");
    ASSERT_TRUE(statement);
    auto row = statement->step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(statement->column_int64(0).value(), 1);
}

}  // namespace
}  // namespace lq::db
