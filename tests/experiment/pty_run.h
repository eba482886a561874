// Runs a program on a pseudo-terminal, as a person at a terminal would see it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ratinglab {

struct PtyResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // everything written to the terminal (stdout and stderr)
};

PtyResult run_in_pty(const std::string& program, const std::string& workdir,
                     const std::vector<std::string>& args, int columns,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace ratinglab
