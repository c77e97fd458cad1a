// The program's child mode, in which it runs exactly one command and ends, so that its peak
// memory belongs to that command alone:
//   lq_bench --child export_data DB FILE
//   lq_bench --child import_data DB FILE
//   lq_bench --child get_settings DB      (the baseline: open, migrate, one small command)
#pragma once

namespace lq::bench {

bool is_child_mode(int argc, char** argv);

// Runs the child's command; the process's exit status (0 when the command succeeded).
int run_child_mode(int argc, char** argv);

}  // namespace lq::bench
