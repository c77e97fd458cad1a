// Benchmarks at scale: builds the large database, then measures each figure against its
// reference in the same run and prints one line per figure.
//   lq_bench [--runs N] [--folder DIR] [--only backup|commands|window]
//            [--window-program PATH --window-driver SCRIPT]
// The window figure runs only when both window options are given.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_mode.h"
#include "common/memory/freed_memory_reuse.h"
#include "dataset.h"
#include "figure.h"
#include "figures.h"

int main(int argc, char** argv) {
    using namespace lq::bench;
    // The command layer runs with its memory kept as the program keeps it.
    (void)lq::memory::keep_freed_memory_for_reuse();
    if (is_child_mode(argc, argv)) return run_child_mode(argc, argv);

    int runs = 5;
    std::string only;
    WindowTools window;
    Workspace workspace{(std::filesystem::temp_directory_path() / "lq-bench").string()};
    auto usage = [&] {
        std::fprintf(stderr, "usage: %s [--runs N] [--folder DIR] [--only backup|commands|window] "
                             "[--window-program PATH --window-driver SCRIPT]\n", argv[0]);
        return 2;
    };
    // Every option takes a value: a lone one (--help, say) is a mistake, not a request for all.
    if (argc % 2 == 0) return usage();
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--only") {
            only = argv[i + 1];
        } else if (option == "--folder") {
            workspace.folder = argv[i + 1];
        } else if (option == "--window-program") {
            window.program = argv[i + 1];
        } else if (option == "--window-driver") {
            window.driver_script = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (!only.empty() && only != "backup" && only != "commands" && only != "window") return usage();
    std::filesystem::create_directories(workspace.folder);

    DatasetShape shape;
    Dataset dataset;
    double setup = seconds_of([&] {
        auto built = build_dataset(workspace.base_db(), shape);
        if (!built) {
            std::fprintf(stderr, "building the database failed: %s\n", built.error().c_str());
            std::exit(1);
        }
        dataset = std::move(built).value();
    });
    std::printf("database: %lld students, %lld subjects, %lld cards, %lld attempts, %.1f MB, built in %.1f s\n",
                dataset.students, dataset.subjects, dataset.cards, dataset.attempts,
                static_cast<double>(std::filesystem::file_size(dataset.db_path)) / (1024.0 * 1024.0),
                setup);
    std::printf("medians of %d runs each (get_cards: %d, save_attempt: %d)\n", runs, runs * 2, runs * 3);
    std::fflush(stdout);

    int met = 0;
    int missed = 0;
    struct Group {
        const char* name;
        decltype(&backup_figures) run;
    };
    for (const Group& group : {Group{"backup", backup_figures}, Group{"commands", command_figures}}) {
        if (!only.empty() && only != group.name) continue;
        auto figures = group.run(dataset, workspace, runs);
        if (!figures) {
            std::fprintf(stderr, "benchmark failed: %s\n", figures.error().c_str());
            return 1;
        }
        for (const auto& figure : *figures) (report(figure) ? met : missed)++;
    }
    if (only.empty() || only == "window") {
        if (window.program.empty() || window.driver_script.empty()) {
            std::printf("window figure skipped: --window-program and --window-driver not given\n");
        } else {
            auto figures = window_figures(dataset, workspace, window, runs);
            if (!figures) {
                std::fprintf(stderr, "benchmark failed: %s\n", figures.error().c_str());
                return 1;
            }
            for (const auto& figure : *figures) (report(figure) ? met : missed)++;
        }
    }
    std::printf("goals: %d met, %d missed\n", met, missed);
    return 0;
}
