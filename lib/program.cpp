/*
 * Gives every program the same start. A first pass over the arguments answers --help, -h or
 * --version wherever they appear, and a second refuses anything the usage does not take; only then
 * are signal handlers installed and outputs staged. Inputs are checked with stat on their mapped
 * paths: a used file that is missing, empty or a folder stops the program, and a missing
 * loaded-only one warns once. The help text is assembled from the Usage, with each path shown
 * mapped and absolute.
 */
#include "program.h"

#include <csignal>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "console.h"
#include "escape.h"
#include "fail.h"
#include "paths.h"
#include "record_file.h"
#include "temp_files.h"
#include "version.h"

namespace rl {

namespace {

// Removes the run's temporaries and restores the terminal, then leaves by _exit, which skips
// atexit handlers, so staged outputs are never committed after a signal. The status is 128 + N,
// for example 130 for SIGINT.
void on_signal(int signal) {
  remove_all_temporaries();
  restore_terminal_after_signal();
  ::_exit(128 + signal);
}

std::string working_folder() {
  char buf[4096];
  // Falls back to "." when getcwd fails, for example for a path longer than the buffer.
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// "/mapped/path  (as named: ...)" when the two differ.
std::string shown_path(const std::string& named) {
  std::string mapped = map_path(named);
  // A relative mapped path is shown under the working folder: "out.dat" in /home/a becomes
  // /home/a/out.dat, followed by the name as given, because the two now differ.
  if (mapped.empty() || mapped[0] != '/') mapped = working_folder() + "/" + mapped;
  return mapped == named ? mapped : mapped + "   (" + named + ")";
}

}  // namespace

void install_signal_handlers() {
  (void)console_is_terminal();  // decided now, not first inside a handler
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

void print_version(std::string_view name) {
  std::printf("%.*s (ratinglab) %s\n", static_cast<int>(name.size()), name.data(),
              toolkit_version());
}

void print_help(const Usage& u) {
  std::string t = "Usage: " + u.synopsis + "\n\n" + u.purpose + "\n";
  auto section = [&](const char* title, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    t += std::string("\n") + title + "\n";
    for (const auto& l : lines) t += "  " + l + "\n";
  };
  std::vector<std::string> used, loaded, outputs;
  for (const InputFile& in : u.inputs)
    (in.need == Need::used ? used : loaded)
        .push_back(shown_path(in.path) + "\n      written by " + in.writer);
  for (const std::string& out : u.outputs) outputs.push_back(shown_path(out));
  section("Reads (each must be there and not empty):", used);
  section("Loads without using them (a warning when missing):", loaded);
  section("Writes (all together at the end; a failed run leaves the previous ones):", outputs);
  t += "\nFolders: the working folder is " + working_folder() + "; C: is " + map_path("C:") +
       " (RATINGLAB_DRIVE_C).\n";
  if (!u.notes.empty()) t += u.notes + (u.notes.back() == '\n' ? "" : "\n");
  if (u.key_wait)
    t += "It ends by waiting for a key; with stdin not a terminal (</dev/null) it goes on.\n";
  t += "\nExit status: 0 done; 2 an input is missing, empty or damaged, or a bad argument;\n"
       "3 an output could not be written; 128+N stopped by signal N (temporary files\n"
       "removed, the previous outputs left whole).\n";
  t += "\nOptions: --help, -h this text; --version the program's version.\n";
  std::fputs(t.c_str(), stdout);
}

void refuse_argument(std::string_view name, std::string_view argument, std::string_view why) {
  set_program_name(name);
  fail_input(std::string(why) + " " + quoted(argument) + "; see " + std::string(name) + " --help");
}

std::vector<std::string> start_program(int argc, char** argv, const Usage& usage) {
  set_program_name(usage.name);
  std::vector<std::string> words;
  // Help and version win over refusals: "prog junk --help" prints the help and exits 0.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      print_help(usage);
      std::exit(0);
    }
    if (a == "--version") {
      print_version(usage.name);
      std::exit(0);
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // A program without words is stopped by its first argument of any kind.
    if (!usage.takes_words)
      refuse_argument(usage.name, a, usage.name + " takes no arguments; got");
    // Even a lone "-" counts as an option; an empty argument is kept as a word.
    if (!a.empty() && a[0] == '-') refuse_argument(usage.name, a, "unknown option");
    words.emplace_back(a);
  }
  // Reached only with an accepted command line, so help, version and refusals never stage
  // anything.
  install_signal_handlers();
  stage_outputs();
  return words;
}

bool check_input(const InputFile& in) {
  const std::string mapped = map_path(in.path);
  struct stat st;
  // Any stat failure, not only a missing file, is treated as missing.
  bool exists = ::stat(mapped.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    fail_input(mapped + " is a folder, not a file; it is written by " + in.writer);
  if (!exists) {
    if (in.need == Need::used) fail_input(mapped + " is missing; it is written by " + in.writer);
    // Checked first with the other inputs and again by its reader: one warning a file.
    static std::set<std::string> warned;
    if (warned.insert(mapped).second)
      warn(mapped + " is missing (it is written by " + in.writer + "); going on without it");
    return false;
  }
  // An empty loaded-only file passes and counts as present.
  if (st.st_size == 0 && in.need == Need::used)
    fail_input(mapped + " is empty; it is written by " + in.writer);
  return true;
}

void check_inputs(const Usage& usage) {
  // The result is not needed here: a missing used input has already stopped the program.
  for (const InputFile& in : usage.inputs) check_input(in);
}

}  // namespace rl
