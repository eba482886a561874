// How every program of the toolkit starts: its command line is answered before any
// file is opened (--help, -h and --version, or a refusal of anything it does not
// take), a stop by SIGINT, SIGTERM or SIGHUP removes the run's temporary outputs and
// gives the terminal back, and its inputs are checked before any work is done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rl {

// Whether a program computes with an input, or only loads it as its recipe says.
enum class Need { used, loaded_only };

// An input as the program names it ("C:\ratinglab\dataset\weights.dat") and the
// program(s) that write it.
struct InputFile {
  std::string path;
  std::string writer;
  Need need = Need::used;
};

struct Usage {
  std::string name;       // program name
  std::string synopsis;   // the command line, "bin_test" or "errreport [NAME]"
  std::string purpose;    // what the program does, a sentence or two
  std::vector<InputFile> inputs;     // in the order the program reads them
  std::vector<std::string> outputs;  // as the program names them
  std::string notes;      // further lines for the help text (may be empty)
  bool takes_words = false;  // words that do not begin with "-" are its arguments
  bool key_wait = true;      // ends by waiting for a key
};

// Names the program, handles --help/-h and --version (exit 0), refuses any other
// argument it does not take (one stderr line, exit 2), installs the signal handlers
// and stages the outputs of the run (they replace the previous ones together, at
// commit_outputs() or at a normal end). Returns the words a program with
// `takes_words` was given.
std::vector<std::string> start_program(int argc, char** argv, const Usage& usage);

// The usage's inputs, in order: a used one that is missing or empty stops the program
// (exit 2, naming the mapped path and its writer); a missing one that is only loaded
// gives one warning.
void check_inputs(const Usage& usage);

// One input: stops (used) or warns (loaded only) as above; returns whether it exists.
bool check_input(const InputFile& input);

// For tools with options of their own: the pieces start_program uses.
void install_signal_handlers();
void print_version(std::string_view name);
void print_help(const Usage& usage);
[[noreturn]] void refuse_argument(std::string_view name, std::string_view argument,
                                  std::string_view why = "unknown argument");

}  // namespace rl
