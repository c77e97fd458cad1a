#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "command_client.h"
#include "db/connection.h"
#include "common/files/text_file.h"
#include "direct_sql.h"
#include "figures.h"
#include "json/reader.h"
#include "peak_memory.h"

namespace lq::bench {
namespace {

// Inside the timed bodies a failure ends the benchmark: it is reported by main().
struct BenchFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void copy_database(const std::string& from, const std::string& to) {
    std::error_code ignored;
    std::filesystem::remove(to + "-journal", ignored);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

std::string megabytes(long long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

Expected<std::vector<Figure>, std::string> backup_figures(const Dataset& dataset,
                                                          const Workspace& workspace, int runs) {
    std::vector<Figure> figures;
    try {
        // The backup file every import reads: the export of the base database.
        {
            auto client = CommandClient::open(dataset.db_path);
            if (!client) return unexpected(client.error());
            auto exported = (*client)->call("export_data", {{"filePath", workspace.backup()}});
            if (!exported) return unexpected("export_data: " + exported.error());
            std::printf("backup file: %s, export answered %s\n",
                        megabytes(static_cast<long long>(std::filesystem::file_size(workspace.backup()))).c_str(),
                        exported->c_str());
        }
        const long long backup_size = static_cast<long long>(std::filesystem::file_size(workspace.backup()));

        // The reference gets the rows already decoded; reading and decoding are measured apart
        // (each run's records are released outside the timed part).
        db::AppBackup rows;
        std::vector<double> decode_times;
        for (int run = 0; run < runs; ++run) {
            std::optional<db::AppBackup> decoded;
            decode_times.push_back(seconds_of([&] {
                auto text = files::read_utf8_file(workspace.backup());
                if (!text) throw BenchFailure(text.error());
                auto parsed = json::parse_backup(*text);
                if (!parsed) throw BenchFailure(parsed.error().text());
                decoded.emplace(std::move(parsed).value());
            }));
            if (run == 0) rows = std::move(*decoded);
        }

        std::unique_ptr<CommandClient> client;
        std::optional<db::Connection> raw;
        Medians import = alternate(
            runs,
            [&] {
                client.reset();
                copy_database(dataset.db_path, workspace.work_db());
                auto opened = CommandClient::open(workspace.work_db());
                if (!opened) throw BenchFailure(opened.error());
                client = std::move(opened).value();
            },
            [&] {
                auto reply = client->call("import_data", {{"filePath", workspace.backup()}});
                if (!reply) throw BenchFailure("import_data: " + reply.error());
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
        client.reset();
        raw.reset();
        double decode = median(decode_times);
        figures.push_back({"import_data", "raw inserts, 1 transaction, reused stmts", import.subject,
                           import.reference, Unit::seconds, 1.5,
                           "reading + decoding the file alone (inside import_data): " +
                               std::to_string(static_cast<int>(decode * 1000)) + " ms"});

        auto exporter = CommandClient::open(dataset.db_path);
        if (!exporter) return unexpected(exporter.error());
        Medians exported = alternate(
            runs, nullptr,
            [&] {
                auto reply = (*exporter)->call("export_data", {{"filePath", workspace.export_out()}});
                if (!reply) throw BenchFailure("export_data: " + reply.error());
            },
            nullptr,
            [&] {
                auto done = sqlite3_cli_dump(dataset.db_path, workspace.cli_out());
                if (!done) throw BenchFailure(done.error());
            });
        exporter->reset();
        figures.push_back({"export_data", "sqlite3 -json of the four tables", exported.subject,
                           exported.reference, Unit::seconds, 2.0,
                           "sqlite3 -json output: " +
                               megabytes(static_cast<long long>(std::filesystem::file_size(workspace.cli_out())))});

        auto baseline = peak_rss_of_child({"--child", "get_settings", dataset.db_path, "{}"});
        if (!baseline) return unexpected(baseline.error());
        std::string baseline_note = "a child that only opens the database and answers get_settings peaks at " +
                                    megabytes(*baseline);
        auto export_peak = peak_rss_of_child(
            {"--child", "export_data", dataset.db_path, Json{{"filePath", workspace.export_out()}}.dump()});
        if (!export_peak) return unexpected(export_peak.error());
        figures.push_back({"peak memory of export_data", "the backup file's size",
                           static_cast<double>(*export_peak), static_cast<double>(backup_size),
                           Unit::megabytes, 3.0, baseline_note});

        copy_database(dataset.db_path, workspace.work_db());
        auto import_peak = peak_rss_of_child(
            {"--child", "import_data", workspace.work_db(), Json{{"filePath", workspace.backup()}}.dump()});
        if (!import_peak) return unexpected(import_peak.error());
        figures.push_back({"peak memory of import_data", "the backup file's size",
                           static_cast<double>(*import_peak), static_cast<double>(backup_size),
                           Unit::megabytes, 3.0, ""});
    } catch (const BenchFailure& failure) {
        return unexpected(std::string(failure.what()));
    } catch (const std::filesystem::filesystem_error& failure) {
        return unexpected(std::string(failure.what()));
    }
    return figures;
}

}  // namespace lq::bench
