// Where the time of export_data and import_data goes: each step the two commands take, timed
// alone with the store's own functions, so that each can be held against its own limit.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files/os_error.h"
#include "common/files/text_file.h"
#include "common/files/unique_fd.h"
#include "common/files/write_all.h"
#include "common/text/text_buffer.h"
#include "db/backup/backed_up_tables.h"
#include "db/backup/backup_scan.h"
#include "db/backup/backup_tables.h"
#include "db/backup/backup_text.h"
#include "db/connection.h"
#include "direct_sql.h"
#include "figures.h"

namespace lq::bench {
namespace {

// Runs `work` `runs` times, timing each call with seconds_of, and returns the median of those
// times; with runs = 5 the third-fastest time is the result.
template <class Work>
double median_seconds(int runs, Work&& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(seconds_of(work));
    return median(times);
}

// Prints one step in milliseconds and, when a byte count is given, its throughput: 52,428,800
// bytes in 0.25 s prints 200 MB/s. Pass 0 for steps that have no file size to hold them against.
void print_step(const char* name, double seconds, double bytes) {
    std::printf("    %-58s %9.1f ms", name, seconds * 1000);
    if (bytes > 0) std::printf("  %7.0f MB/s", bytes / (1024.0 * 1024.0) / seconds);
    std::printf("\n");
}

// The four SELECTs stepped to the end with every column read (raw SQLite calls), and nothing else.
void step_the_tables(db::Connection& connection) {
    // Tables are visited in the order for_each_backed_up_table gives, each through its own SELECT,
    // prepared anew on every call.
    std::int64_t checksum = 0;
    db::for_each_backed_up_table([&]<class Row>(db::TableInDocument<Row>) {
        auto read = direct_read_all(connection.handle(), db::kStatementsOf<Row>.select);
        if (!read) throw BenchFailure(read.error());
        checksum += *read;
    });
    if (checksum == 42) std::printf(" ");  // keeps the reads from being optimised away
}

// Throws on failure, so the error leaves the same way as the other steps' BenchFailure throws.
db::Connection open_connection(const std::string& path) {
    auto opened = db::Connection::open(path);
    if (!opened) throw BenchFailure(opened.error().message);
    return std::move(opened).value();
}

// With no handlers given, the scan only checks the document; the first error it reports becomes a
// BenchFailure.
void scan_or_fail(std::string_view text, const db::BackupRowHandlers& handlers = {}) {
    auto scanned = db::scan_backup(text, handlers);
    if (!scanned) throw BenchFailure(scanned.error().text());
}

}  // namespace

Expected<void, std::string> print_backup_steps(const Dataset& dataset, const Workspace& workspace, int runs) {
    return failures_as_errors([&]() -> Expected<void, std::string> {
        // The backup file's size is the byte count for every throughput figure except the plain
        // table reads.
        const double size = static_cast<double>(std::filesystem::file_size(workspace.backup()));
        // One buffer is shared by the steps in order: the export step fills it, the file step
        // writes what it holds, the read steps refill it and the decode steps scan it. Reordering
        // the steps changes what each one works on.
        text::TextBuffer text;

        std::printf("export_data, step by step (medians of %d runs):\n", runs);
        {
            // Scoped to the export steps, so this connection is closed before the file steps run.
            db::Connection connection = open_connection(dataset.db_path);
            print_step("read the tables (the four SELECTs, columns read, nothing kept)",
                       median_seconds(runs, [&] { step_the_tables(connection); }), 0);
            print_step("read the tables and write the text into one buffer", median_seconds(runs, [&] {
                           text = text::TextBuffer();  // a fresh buffer, as every export has
                           auto written = db::write_backup_text(connection, text);
                           if (!written) throw BenchFailure(written.error().message);
                       }),
                       size);
        }
        print_step("write and flush the file", median_seconds(runs, [&] {
                       // Truncated on each run, so every run writes the whole text from the start;
                       // the fsync puts the time of reaching the disk into the figure.
                       files::UniqueFd file(::open(workspace.export_out().c_str(),
                                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
                       if (!file.valid()) throw BenchFailure(files::os_error_text(errno));
                       if (const int error = files::write_all(file.get(), text.view())) {
                           throw BenchFailure(files::os_error_text(error));
                       }
                       if (::fsync(file.get()) != 0) throw BenchFailure(files::os_error_text(errno));
                   }),
                   size);
        print_step("read it back into the same buffer (with the UTF-8 check)", median_seconds(runs, [&] {
                       // Reads the workspace's backup file, not the file just written, so the
                       // decode step that follows scans that backup.
                       auto read = files::read_utf8_file(workspace.backup(), text);
                       if (!read) throw BenchFailure(read.error());
                   }),
                   size);
        print_step("decode it (every row checked and counted, none kept)",
                   median_seconds(runs, [&] { scan_or_fail(text.view()); }), size);

        std::printf("import_data, step by step (medians of %d runs):\n", runs);
        print_step("read the file into a fresh buffer (with the UTF-8 check)", median_seconds(runs, [&] {
                       text = text::TextBuffer();
                       auto read = files::read_utf8_file(workspace.backup(), text);
                       if (!read) throw BenchFailure(read.error());
                   }),
                   size);
        print_step("decode it to check it (none kept)", median_seconds(runs, [&] { scan_or_fail(text.view()); }),
                   size);
        // The inserting step works on a copy, so emptying and refilling the tables never touches
        // the base database.
        std::filesystem::copy_file(dataset.db_path, workspace.work_db(),
                                   std::filesystem::copy_options::overwrite_existing);
        db::Connection connection = open_connection(workspace.work_db());
        // Each run empties the backed-up tables and refills them inside one transaction, so every
        // run starts and ends with the same rows. The lambda turns each insert's result into the
        // true or false the scan's handler returns.
        print_step("decode it again, inserting each row (one transaction)", median_seconds(runs, [&] {
                       if (!connection.execute_batch("BEGIN;")) throw BenchFailure("BEGIN failed");
                       if (auto emptied = db::empty_backup_tables(connection); !emptied) {
                           throw BenchFailure(emptied.error().message);
                       }
                       db::BackupRowInserter inserter(connection);
                       auto insert = [&](const auto& row) { return inserter.insert(row).has_value(); };
                       scan_or_fail(text.view(), db::one_handler_for_every_table(insert));
                       if (!connection.execute_batch("COMMIT;")) throw BenchFailure("COMMIT failed");
                   }),
                   size);
        // Pushes the step lines out now, ahead of the caller's later output.
        std::fflush(stdout);
        return {};
    });
}

}  // namespace lq::bench
