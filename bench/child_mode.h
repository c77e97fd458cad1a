// The program's child mode, in which it runs exactly one command with the JSON object ARGS as
// its arguments, writes its own peak resident memory in bytes (decimal) to the file descriptor
// FD and ends (also handy for profiling one command):
//   lq_bench --child COMMAND DB ARGS FD
// for example export_data with {"filePath": ...}, or get_settings with {} as the baseline.
#pragma once

namespace lq::bench {

bool is_child_mode(int argc, char** argv);

// Runs the child's command; the process's exit status (0 when the command succeeded).
int run_child_mode(int argc, char** argv);

}  // namespace lq::bench
