// experiment_step: runs one step of an experiment for run_experiment and records how
// it went (exit status, wall seconds, peak memory). On a terminal it shows the step's
// line with the time so far and the program's latest progress line, in place.
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

#include "progress_line.h"
#include "ratinglab.h"
#include "step_process.h"
#include "tool_options.h"

namespace {

// The text answer_help_and_version prints for --help.
const char USAGE[] =
    "usage: experiment_step --log PREFIX [options] -- PROGRAM [ARGS...]\n"
    "\n"
    "One step of an experiment, as run_experiment runs it: PROGRAM with its ARGS, stdin\n"
    "from /dev/null, its stdout into PREFIX.log and its stderr into PREFIX.err.\n"
    "When stdout is a terminal, one line shows the step, the seconds so far and the\n"
    "program's latest line, redrawn in place and cleared at the end; otherwise nothing\n"
    "is printed.\n"
    "\n"
    "options:\n"
    "  --log PREFIX    where the program's stdout and stderr go (required)\n"
    "  --dir DIR       the program's working folder (default: the current folder)\n"
    "  --name NAME     the step's name in the record (default: the program's name)\n"
    "  --label TEXT    what the terminal line starts with (default: NAME)\n"
    "  --record FILE   appends one line: NAME, the program's name, its exit status, the\n"
    "                  wall seconds and the peak memory in bytes, tab-separated\n"
    "  --help, -h      this text\n"
    "  --version       the toolkit version\n"
    "\n"
    "Exit status: the program's (128 + N when signal N ended it); 127 when it could not\n"
    "be started (PREFIX.err says why); 2 for a bad argument; 3 when the log or the\n"
    "record cannot be written.\n";

struct Options {
  std::string log, dir, name, label, record;
  step::Command command;
};

// Reads option pairs up to "--"; each option takes the next argument as its value, so an unknown
// word or an option at the very end stops the run. Everything after "--" becomes the command, its
// first word the program.
Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") break;
    // Picks the field this option fills; a repeated option keeps its last value.
    std::string* value = arg == "--log" ? &o.log : arg == "--dir" ? &o.dir : arg == "--name" ? &o.name
                       : arg == "--label" ? &o.label : arg == "--record" ? &o.record : nullptr;
    if (!value) rl::refuse_argument(rl::program_name(), arg);
    // An option given as the last argument has no value: argv ending in "--log" gives i + 1 ==
    // argc.
    if (i + 1 >= argc) rl::fail_input(std::string(arg) + " needs a value (see --help)");
    *value = argv[++i];
  }
  // Here i sits on "--" or at argc, so i + 1 >= argc means either no "--" was met or nothing
  // follows it; passing this check is what makes command.argv[0] exist below.
  if (i + 1 >= argc) rl::fail_input("no program given after -- (see --help)");
  if (o.log.empty()) rl::fail_input("no --log given (see --help)");
  for (++i; i < argc; ++i) o.command.argv.push_back(argv[i]);
  const std::string& program = o.command.argv[0];
  // The part after the last slash; with no slash rfind gives npos, and npos + 1 wraps to 0,
  // keeping the whole word: "bin/catbuild_4" and "catbuild_4" both give "catbuild_4".
  if (o.name.empty()) o.name = program.substr(program.rfind('/') + 1);
  if (o.label.empty()) o.label = o.name;
  o.command.dir = o.dir;
  // Both streams share the prefix: --log runs/step3 gives runs/step3.log and runs/step3.err.
  o.command.log_path = o.log + ".log";
  o.command.err_path = o.log + ".err";
  return o;
}

void append_record(const Options& o, const step::Outcome& out) {
  const std::string& program = o.command.argv[0];
  // Append mode keeps the lines of earlier steps; a failed open or close, where buffered data is
  // flushed, stops with fail_output.
  std::FILE* f = std::fopen(o.record.c_str(), "a");
  if (!f) rl::fail_output(o.record + ": cannot be written");
  std::fprintf(f, "%s\t%s\t%d\t%.3f\t%lld\n", o.name.c_str(), program.substr(program.rfind('/') + 1).c_str(),
               out.status, out.seconds, static_cast<long long>(out.peak_memory_bytes));
  if (std::fclose(f) != 0) rl::fail_output(o.record + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  rl::init_program(argc, argv);
  rl::answer_help_and_version(argc, argv, USAGE);
  const Options o = parse(argc, argv);
  // Off a terminal draw returns at once, so drawn_at_ stays below 0 and clear writes nothing.
  step::ProgressLine line(o.label, ::isatty(STDOUT_FILENO) != 0);
  // run hands each chunk of the program's stdout to take and calls draw on every poll round, both
  // with the seconds since the start.
  const step::Outcome out = step::run(
      o.command, [&](std::string_view bytes, double seconds) { line.take(bytes, seconds); },
      [&](double seconds) { line.draw(seconds); });
  // Cleared before the record is written and before returning, so whatever prints next starts on
  // an empty row.
  line.clear();
  if (!o.record.empty()) append_record(o, out);
  return out.status;
}
