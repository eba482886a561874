// The command line of the experiment's tools that take options: --help or -h prints
// the tool's usage text on stdout and --version the toolkit's version line, both with
// exit status 0 before anything is opened. Only the words before a "--" count: the
// words after it belong to the program the tool runs or records. Anything the tool
// does not take is refused with rl::refuse_argument (one stderr line, exit 2).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fail.h"
#include "program.h"

namespace rl {

inline void answer_help_and_version(int argc, char** argv, std::string_view usage) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") return;
    if (arg == "--help" || arg == "-h") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      std::exit(0);
    }
    if (arg == "--version") {
      print_version(program_name());
      std::exit(0);
    }
  }
}

// An option word: "-x" or "--xyz", but not "-" alone.
inline bool is_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace rl
