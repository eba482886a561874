// The answers every tool of the experiment gives to its command line: --help or -h
// prints the usage on stdout, --version the program's name and the toolkit version,
// both with exit status 0 before anything is opened; an argument the tool does not
// know stops it with one stderr line and exit status 2.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fail.h"
#include "version.h"

namespace rl {

// Looks at the words before a "--" (the words after it belong to someone else).
inline void answer_help_and_version(int argc, char** argv, std::string_view usage) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") return;
    if (arg == "--help" || arg == "-h") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      std::exit(0);
    }
    if (arg == "--version") {
      std::printf("%s %s\n", program_name().c_str(), toolkit_version());
      std::exit(0);
    }
  }
}

[[noreturn]] inline void refuse_argument(std::string_view arg) {
  fail_input("unknown argument: " + std::string(arg) + " (see --help)");
}

// An option word: "-x" or "--xyz", but not "-" alone (a plain word).
inline bool is_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace rl
