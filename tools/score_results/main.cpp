// score_results: the figures of an experiment's summary, and its machine-readable
// record. The arithmetic is in figures.cpp, the pairing of the query files in
// queries.cpp, the record in experiment.cpp.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "experiment.h"
#include "figures.h"
#include "queries.h"
#include "ratinglab.h"
#include "text_lines.h"
#include "tool_options.h"

namespace {

// Printed on stdout by answer_help_and_version before any other check.
const char USAGE[] =
    "usage: score_results qualifying RESULTS ANSWERS USERDATA\n"
    "       score_results report ERRORBYRATING\n"
    "       score_results experiment EXP FACTS... -- COMMAND_LINE...\n"
    "\n"
    "qualifying  the RMSE of the predictions in RESULTS (results.txt: \"N:\" lines, then one\n"
    "            prediction per query) against the true ratings in ANSWERS (\"N:\" lines,\n"
    "            then \"user,star\" lines in the same order), beside two baselines on the\n"
    "            same queries: every prediction the global mean of the training ratings,\n"
    "            and every prediction the movie's mean; USERDATA is the prepared\n"
    "            userdata1.dat the training ratings come from.\n"
    "report      the probe RMSE of an error report, from its errorbyrating.txt.\n"
    "experiment  the last step of run_experiment: writes EXP/summary.json and\n"
    "            EXP/predictions.csv from the files of the experiment folder EXP and\n"
    "            prints the summary's figures. FACTS are what only the runner knows:\n"
    "            --source generate|import|raw, --path FILE_OR_FOLDER, --seed S,\n"
    "            --start grow|random, --grow PROGRAM, --refine PROGRAM, --means PROGRAM,\n"
    "            --bin-test-log FILE; the words after -- are the runner's command line.\n"
    "\n"
    "Exit status: 0 when the figures were printed (and the files written); 2 for a bad\n"
    "argument or an input that is missing or not of its form; 3 when an output cannot\n"
    "be written.\n";

// A command with words missing or too many: one line naming what it takes, or the
// first word too many.
void check_count(int argc, char** argv, int words, std::string_view takes) {
  // Example: "qualifying" takes 3 words, so argc must be 5. With argc 6, argv[5] is refused; with
  // argc 4, the message is "qualifying takes RESULTS ANSWERS USERDATA".
  if (argc > 2 + words) rl::refuse_argument(rl::program_name(), argv[2 + words]);
  if (argc < 2 + words) rl::fail_input(std::string(argv[1]) + " takes " + std::string(takes) + " (see --help)");
}

int score_qualifying(const std::string& results, const std::string& answers, const std::string& userdata) {
  rl::UserData d;
  score::read_training(userdata, d);
  const score::TrainingMeans means(d);
  score::QualifyingFigures figures;
  // ANSWERS is passed twice, since its "N:" and "user,star" lines name the queries as well as
  // giving their true ratings.
  const int64_t queries = score::walk_queries({answers, results, answers}, d.NMOVIES, [&](const score::Query& q) {
    figures.add(means, q.movie, q.predicted, q.star);
  });
  // Zero paired queries would leave every RMSE at 0/0, so the run ends as a bad input instead.
  if (queries == 0) rl::fail_input(answers + ": holds no queries");
  score::print_qualifying(figures, means);
  return 0;
}

score::ExperimentFacts experiment_facts(int argc, char** argv) {
  score::ExperimentFacts f;
  f.folder = argv[2];
  std::string seed;
  int i = 3;
  // Each fact takes the next word as its value; a repeated option keeps its last value; the loop
  // stops at "--" or at the end of the words.
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    const std::string_view arg = argv[i];
    std::string* value = arg == "--source" ? &f.source : arg == "--path" ? &f.path : arg == "--seed" ? &seed
                       : arg == "--start" ? &f.start : arg == "--grow" ? &f.grow : arg == "--refine" ? &f.refine
                       : arg == "--means" ? &f.means : arg == "--bin-test-log" ? &f.bin_test_log : nullptr;
    if (!value) rl::refuse_argument(rl::program_name(), arg);
    // An option as the last word has no value to take.
    if (i + 1 >= argc) rl::fail_input(std::string(arg) + " needs a value (see --help)");
    *value = argv[++i];
  }
  int64_t s = 0;
  // --seed is required, since an unset seed is an empty string that is not a whole number.
  if (!score::whole_number(seed, s)) rl::fail_input("--seed: not a whole number: " + seed);
  f.seed = static_cast<uint64_t>(s);
  // --path and --grow may be left out; their empty values become null in the JSON.
  for (const std::string* needed : {&f.source, &f.start, &f.refine, &f.means, &f.bin_test_log})
    if (needed->empty()) rl::fail_input("experiment needs --source, --start, --refine, --means and --bin-test-log (see --help)");
  // ++i steps past the "--"; without one, i already equals argc and the command line stays empty.
  for (++i; i < argc; ++i) f.command_line.push_back(argv[i]);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken first, so this program's own step time includes its startup.
  const auto started = std::chrono::steady_clock::now();
  rl::init_program(argc, argv);
  rl::answer_help_and_version(argc, argv, USAGE);
  if (argc < 2) rl::fail_input("no command given (see --help)");
  const std::string_view what = argv[1];
  if (what == "experiment") {
    // experiment is handled before the option sweep below because its FACTS are option words.
    if (argc < 3 || rl::is_option(argv[2])) rl::fail_input("experiment takes the experiment folder first (see --help)");
    return score::record_experiment(experiment_facts(argc, argv), started);
  }
  // The other commands take no options, so any option word is refused.
  for (int i = 1; i < argc; ++i)
    if (rl::is_option(argv[i])) rl::refuse_argument(rl::program_name(), argv[i]);
  if (what == "qualifying") {
    check_count(argc, argv, 3, "RESULTS ANSWERS USERDATA");
    return score_qualifying(argv[2], argv[3], argv[4]);
  }
  if (what == "report") {
    check_count(argc, argv, 1, "ERRORBYRATING");
    score::print_report(score::read_report(argv[2]));
    return 0;
  }
  // Any other command word is refused here.
  rl::refuse_argument(rl::program_name(), what);
}
