// One step's program as a child process: stdin /dev/null, stdout through a pipe into
// its log file (and to whoever watches its progress), stderr straight into its own
// file; its exit status, wall time and peak memory once it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace step {

struct Command {
  std::string dir;                 // the working folder of the program
  std::string log_path, err_path;  // its stdout and its stderr
  std::vector<std::string> argv;   // the program and its arguments
};

struct Outcome {
  int status = 0;                  // exit status, or 128 + the signal that ended it
  double seconds = 0;              // wall time from start to end
  int64_t peak_memory_bytes = 0;   // the program's peak resident memory
};

// Exit status of a program that could not be started (its .err file says why).
constexpr int exit_not_started = 127;

// Runs the command to its end. on_output sees every chunk of its stdout as it comes;
// on_tick is called after each chunk and at least every 100 ms while it runs. Both
// get the seconds since the program started.
using OutputSink = std::function<void(std::string_view bytes, double seconds)>;
Outcome run(const Command& command, const OutputSink& on_output,
            const std::function<void(double seconds)>& on_tick);

}  // namespace step
