/*
 * Times the backup commands against plain references and returns the figures. It first exports the
 * base database through export_data to make the backup file every later step reads, and prints the
 * step-by-step timings. It then times import_data against raw_import of the same rows decoded in
 * advance, and export_data against the sqlite3 JSON dump. Last, it compares each command's peak
 * memory, measured in a child process, with the backup file's size. Imports always write into a
 * fresh copy in the work path, so the base database stays as the export saw it.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "db/connection.h"
#include "common/files/text_file.h"
#include "common/text/text_buffer.h"
#include "direct_sql.h"
#include "figures.h"
#include "db/backup/backup_reader.h"
#include "lib/client/command_client.h"
#include "peak_memory.h"

namespace lq::bench {
namespace {

using app::CommandClient;
using Json = shell::Json;

// Overwrites `to` with a byte copy of `from`. The rollback journal beside `to` is removed first,
// so a journal left from a previous run is not paired with the fresh copy when it is opened; a
// missing journal is not an error.
void copy_database(const std::string& from, const std::string& to) {
    std::error_code ignored;
    std::filesystem::remove(to + "-journal", ignored);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Formats a byte count in mebibytes with one decimal, e.g. 1,572,864 bytes gives "1.5 MB".
std::string megabytes(long long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

Expected<std::vector<Figure>, std::string> backup_figures(const Dataset& dataset,
                                                          const Workspace& workspace, int runs) {
    return failures_as_errors([&]() -> Expected<std::vector<Figure>, std::string> {
        std::vector<Figure> figures;
        // The backup file every import reads: the export of the base database.
        {
            // The client lives only in this block, so it is released before the timed imports
            // start copying the base database.
            auto client = CommandClient::open(dataset.db_path);
            if (!client) return unexpected(client.error().text());
            const auto exported = (*client)->call("export_data", {{"filePath", workspace.backup()}});
            if (!exported.ok) return unexpected("export_data: " + exported.text);
            std::printf("backup file: %s, export answered %s\n",
                        megabytes(static_cast<long long>(std::filesystem::file_size(workspace.backup()))).c_str(),
                        exported.text.c_str());
        }
        // Read outside the block; it is the reference for both peak-memory figures below.
        const long long backup_size = static_cast<long long>(std::filesystem::file_size(workspace.backup()));

        if (auto steps = print_backup_steps(dataset, workspace, runs); !steps) {
            return unexpected("backup steps: " + steps.error());
        }

        // The reference gets the rows already decoded (outside the timed part).
        db::AppBackup rows;
        {
            // Parsing uses the store's own reader, so the reference inserts the rows import_data
            // reads from the same file.
            text::TextBuffer text;
            auto read = files::read_utf8_file(workspace.backup(), text);
            if (!read) throw BenchFailure(read.error());
            auto parsed = db::parse_backup(text.view());
            if (!parsed) throw BenchFailure(parsed.error().text());
            rows = std::move(parsed).value();
        }

        // Held across the lambdas: each side's set-up drops the previous client or connection
        // before recopying the work database, so no open handle sits on the file being
        // overwritten, and then opens a new one for its timed import.
        std::unique_ptr<CommandClient> client;
        std::optional<db::Connection> raw;
        Medians import = alternate(
            runs,
            [&] {
                client.reset();
                copy_database(dataset.db_path, workspace.work_db());
                auto opened = CommandClient::open(workspace.work_db());
                if (!opened) throw BenchFailure(opened.error().text());
                client = std::move(opened).value();
            },
            [&] {
                const auto reply = client->call("import_data", {{"filePath", workspace.backup()}});
                if (!reply.ok) throw BenchFailure("import_data: " + reply.text);
            },
            [&] {
                raw.reset();
                copy_database(dataset.db_path, workspace.work_db());
                auto opened = db::Connection::open(workspace.work_db());
                if (!opened) throw BenchFailure(opened.error().message);
                raw.emplace(std::move(opened).value());
            },
            [&] {
                auto done = raw_import(raw->handle(), rows);
                if (!done) throw BenchFailure("raw import: " + done.error());
            });
        // Dropped here so neither connection stays open on the work copy while the later figures
        // run and recopy it.
        client.reset();
        raw.reset();
        figures.push_back({"import_data", "raw inserts, 1 transaction, reused stmts", import.subject,
                           import.reference, Unit::seconds, 1.25, ""});

        auto exporter = CommandClient::open(dataset.db_path);
        if (!exporter) return unexpected(exporter.error().text());
        // Both sides read the base database directly, with no set-up (nullptr) for either.
        Medians exported = alternate(
            runs, nullptr,
            [&] {
                const auto reply = (*exporter)->call("export_data", {{"filePath", workspace.export_out()}});
                if (!reply.ok) throw BenchFailure("export_data: " + reply.text);
            },
            nullptr,
            [&] {
                auto done = sqlite3_cli_dump(dataset.db_path, workspace.cli_out());
                if (!done) throw BenchFailure(done.error());
            });
        // Releases the exporter's client before the memory figures, which run in separate child
        // processes.
        exporter->reset();
        figures.push_back({"export_data", "sqlite3 -json of the four tables", exported.subject,
                           exported.reference, Unit::seconds, 2.0,
                           "sqlite3 -json output: " +
                               megabytes(static_cast<long long>(std::filesystem::file_size(workspace.cli_out())))});

        // The baseline goes into the note, not the figure, giving the peak of a child that only
        // opens the database and answers get_settings.
        auto baseline = peak_rss_of_child({"--child", "get_settings", dataset.db_path, "{}"});
        if (!baseline) return unexpected(baseline.error());
        std::string baseline_note = "a child that only opens the database and answers get_settings peaks at " +
                                    megabytes(*baseline);
        auto export_peak = peak_rss_of_child(
            {"--child", "export_data", dataset.db_path, Json{{"filePath", workspace.export_out()}}.dump()});
        if (!export_peak) return unexpected(export_peak.error());
        figures.push_back({"peak memory of export_data", "the backup file's size",
                           static_cast<double>(*export_peak), static_cast<double>(backup_size),
                           Unit::megabytes, 2.0, baseline_note});

        // The import child writes into a fresh copy, leaving the base database as the figures
        // above used it.
        copy_database(dataset.db_path, workspace.work_db());
        auto import_peak = peak_rss_of_child(
            {"--child", "import_data", workspace.work_db(), Json{{"filePath", workspace.backup()}}.dump()});
        if (!import_peak) return unexpected(import_peak.error());
        figures.push_back({"peak memory of import_data", "the backup file's size",
                           static_cast<double>(*import_peak), static_cast<double>(backup_size),
                           Unit::megabytes, 2.0, ""});
        return figures;
    });
}

}  // namespace lq::bench
