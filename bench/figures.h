// The figures: each group measures its operations against their references and returns the
// printed figures.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"
#include "dataset.h"
#include "figure.h"

namespace lq::bench {

struct Workspace {
    std::string folder;  // everything below lives here
    std::string base_db() const { return folder + "/base.db"; }
    std::string work_db() const { return folder + "/work.db"; }
    std::string backup() const { return folder + "/backup.json"; }
    std::string export_out() const { return folder + "/export.json"; }
    std::string cli_out() const { return folder + "/sqlite3-json.txt"; }
};

// import_data, export_data and the peak memory of both.
Expected<std::vector<Figure>, std::string> backup_figures(const Dataset& dataset,
                                                          const Workspace& workspace, int runs);

// Prints the time of each step of export_data and import_data (the backup file must exist).
Expected<void, std::string> print_backup_steps(const Dataset& dataset, const Workspace& workspace, int runs);

// The tools of the window figure: the WebDriver build of the program and the script that drives
// it (bench/window_round_trip.py).
struct WindowTools {
    std::string program;
    std::string driver_script;
};

// get_cards, get_dashboard_data and save_attempt through the command client vs their SQL.
Expected<std::vector<Figure>, std::string> command_figures(const Dataset& dataset,
                                                           const Workspace& workspace, int runs);

// The page's invoke("get_dashboard_data") in the real window, from the call to its promise
// resolving with the parsed list, vs the command layer alone answering the same call.
Expected<std::vector<Figure>, std::string> window_figures(const Dataset& dataset, const Workspace& workspace,
                                                          const WindowTools& tools, int runs);

}  // namespace lq::bench
