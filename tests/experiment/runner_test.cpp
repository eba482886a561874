// run_experiment's own behaviour, without the toolkit: options, the folder rule, and
// how a failing step stops the run (with stub programs in a folder of their own); the
// argument answers of every tool of the experiment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_run.h"
#include "test_support.h"
#include "version.h"

using namespace ratinglab;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// StubToolkit writes one stub under each of these names.
const char* const STEP_PROGRAMS[] = {
    "make_dataset", "import_ratings", "pack_training", "movie_rmse", "prepare_inputs",
    "catbuild_2", "catbuild_4_grow", "catbuild_4", "bin_test", "predict_qualifying",
    "predict_qualifying_prepare", "errreport", "errreport_b", "score_results", "start_members"};

// Prefixes a shebang line and gives the owner read, write and execute rights, so the file can be
// run directly.
void write_script(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A copy of run_experiment and its step runner beside stub programs: each stub does
// nothing and exits 0, except those given.
struct StubToolkit {
  // Each stub body defaults to "exit 0\n"; a pair whose name matches replaces it, and if a name
  // repeats, the last matching pair wins.
  explicit StubToolkit(const std::vector<std::pair<std::string, std::string>>& scripts) {
    make_dirs(dir.path);
    for (const char* real : {"run_experiment", "experiment_step"}) {
      std::filesystem::copy_file(program_path(real), dir / real);
      std::filesystem::permissions(dir / real, std::filesystem::perms::owner_all);
    }
    for (const char* p : STEP_PROGRAMS) {
      std::string body = "exit 0\n";
      for (const auto& [name, script] : scripts)
        if (name == p) body = script;
      write_script(dir / p, body);
    }
  }
  // Although declared after the constructor, the member is initialised before the constructor body
  // runs, so dir.path is ready there.
  TempDir dir;
};

// Counts newline bytes, so a message of one finished line counts 1, and text without a final
// newline counts one fewer than its lines.
int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// True when iterating the folder yields no entry at all.
bool empty_folder(const std::string& path) {
  return std::filesystem::directory_iterator(path) == std::filesystem::directory_iterator();
}

// A make_dataset stub body that creates, in the folder given as its first argument, a training_set
// folder and three empty files; the case without it fails on download/probe.txt.
const std::string MAKE_RAW =
    "mkdir -p \"$1/training_set\" && : >\"$1/probe.txt\" && : >\"$1/qualifying.txt\" && "
    ": >\"$1/movie_titles.txt\"\n";

}  // namespace

// Each bad command line must exit 2 with exactly one stderr line holding the message and the
// --help hint, and nothing on stdout; afterwards neither named folder exists and the non-empty
// folder still holds only its one file.
TEST(RunExperiment, RejectsBadOptionsAndFoldersBeforeWritingAnything) {
  TempDir t;
  make_dirs(t / "full");
  write_file(t / "full/keep.txt", "x");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Several cases name t/a as the experiment folder beside a bad option, and the checks after the
  // loop confirm that it was never created.
  const std::vector<Case> cases = {
      {{"--frobnicate", t / "a"}, "unknown option: --frobnicate"},
      {{"--builder", "3", t / "a"}, "--builder: must be 4, 5 or 7"},
      {{"--means", "4", t / "a"}, "--means: must be 1 or 2"},
      {{"--ratings", "12x", t / "a"}, "--ratings: not a positive whole number: 12x"},
      {{"--seed", "1234567890123456789", t / "a"}, "--seed: not a whole number of at most 18 digits"},
      {{"--ratings"}, "option --ratings needs a value"},
      {{}, "no experiment folder given"},
      {{t / "a", t / "b"}, "more than one experiment folder"},
      {{"--raw", t / "nothing", t / "a"}, "--raw: not a raw dataset folder"},
      {{"--import", t / "none.csv", t / "a"}, "--import: no such file"},
      {{"--movies", t / "keep.txt", t / "a"}, "--movies goes with --import"},
      {{t / "full"}, "the experiment folder is not empty"},
  };
  for (const Case& c : cases) {
    RunResult r = run_program("run_experiment", t.path, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_TRUE(contains(r.err, "run_experiment: " + c.message)) << r.err;
    EXPECT_TRUE(contains(r.err, "(see --help)\n")) << r.err;
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
  EXPECT_FALSE(file_exists(t / "a"));
  EXPECT_FALSE(file_exists(t / "b"));
  EXPECT_EQ(read_file(t / "full/keep.txt"), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t / "full"),
                          std::filesystem::directory_iterator()), 1);

}

// For each tool, --help and -h must print usage on stdout and exit 0, and --version must print one
// line with the toolkit version; a command line with one argument too many must exit 2 with a
// one-line refusal. None of these may create anything in the working folder.
TEST(ToolArguments, EveryToolAnswersHelpAndVersionAndRefusesUnknownArguments) {
  struct Case {
    std::string program;
    std::vector<std::string> unknown;  // a command line with one argument too many
    std::string named;                 // the word the refusal names
  };
  const std::vector<Case> cases = {
      {"run_experiment", {"--bogus", "exp"}, "--bogus"},
      {"experiment_step", {"--log", "x", "--bogus", "--", "/bin/true"}, "--bogus"},
      {"score_results", {"report", "-x"}, "-x"},
      {"score_results", {"report", "a.txt", "b.txt"}, "b.txt"},
      {"score_results", {"frobnicate"}, "frobnicate"},
      {"start_members", {"--bogus", "u.dat", "m.dat"}, "--bogus"},
      {"start_members", {"u.dat", "m.dat", "1", "extra"}, "extra"},
  };
  for (const Case& c : cases) {
    // Each case gets its own empty folder, so a tool listed more than once is rechecked from a
    // clean state.
    TempDir t;
    for (const char* help : {"--help", "-h"}) {
      RunResult r = run_program(c.program, t.path, {help});
      EXPECT_EQ(r.status, 0) << c.program << " " << help;
      // Comparing from the second byte lets both "Usage: " and "usage: " pass; for score_results
      // it compares 6 + 13 = 19 bytes starting at index 1.
      EXPECT_EQ(r.out.substr(1, 6 + c.program.size()), "sage: " + c.program) << r.out;
      EXPECT_EQ(r.err, "") << c.program;
    }
    RunResult v = run_program(c.program, t.path, {"--version"});
    EXPECT_EQ(v.status, 0) << c.program;
    EXPECT_EQ(v.out, c.program + " (ratinglab) " + rl::toolkit_version() + "\n");
    RunResult u = run_program(c.program, t.path, c.unknown);
    EXPECT_EQ(u.status, 2) << c.program << " " << c.named;
    EXPECT_EQ(u.out, "") << c.program;
    EXPECT_EQ(line_count(u.err), 1) << u.err;
    EXPECT_TRUE(contains(u.err, c.program + ": unknown ") && contains(u.err, c.named) && contains(u.err, "--help"))
        << u.err;
    EXPECT_TRUE(empty_folder(t.path)) << c.program << " wrote into its folder";
  }
}

// Removing one stub must stop run_experiment with status 2 before it creates the experiment
// folder.
TEST(RunExperiment, MissingProgramIsNamedBeforeTheRunStarts) {
  StubToolkit kit({});
  std::filesystem::remove(kit.dir / "bin_test");
  TempDir t;
  RunResult r = run_program(kit.dir / "run_experiment", t.path, {t / "exp"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "program bin_test not found")) << r.err;
  EXPECT_FALSE(file_exists(t / "exp"));
}

// Each case fails at make_dataset or pack_training. The run must exit 1, name the step and its
// reason, show only the wanted parts of the output, never reach movie_rmse and write no summary.
TEST(RunExperiment, FailingStepStopsWithItsNameStatusAndLogTail) {
  struct Case {
    std::string make_dataset, pack_training;
    std::string step_line;  // what the stop names
    std::vector<std::string> shown, hidden;
  };
  const std::vector<Case> cases = {
      // A program that fails: its status and the last 20 lines of its stdout and stderr.
      {MAKE_RAW,
       "i=1; while [ $i -le 30 ]; do echo \"line $i\"; i=$((i+1)); done\n"
       "echo 'pack_training: data/ratingmovie.dat: cannot write' >&2; exit 2\n",
       "step pack_training failed: pack_training exited with status 2",
       {"line 30", "line 11", "pack_training: data/ratingmovie.dat: cannot write"},
       {"line 10\n"}},
      // A program that exits 0 without its output.
      {MAKE_RAW, "exit 0\n", "step pack_training failed: data/ratingmovie.dat was not written", {}, {}},
      // The data step without the raw files.
      {"exit 0\n", "exit 0\n", "step make_dataset failed: download/probe.txt was not written", {}, {}},
      // Killed by a signal.
      {MAKE_RAW, "kill -9 $$\n", "step pack_training failed: pack_training exited with status 137", {}, {}},
  };
  for (const Case& c : cases) {
    StubToolkit kit({{"make_dataset", c.make_dataset}, {"pack_training", c.pack_training}});
    TempDir t;
    RunResult r = run_program(kit.dir / "run_experiment", t.path, {t / "exp"});
    EXPECT_EQ(r.status, 1) << c.step_line;
    EXPECT_TRUE(contains(r.err, "run_experiment: " + c.step_line)) << r.err;
    for (const std::string& s : c.shown) EXPECT_TRUE(contains(r.err, s)) << s << "\n" << r.err;
    for (const std::string& s : c.hidden) EXPECT_FALSE(contains(r.err, s)) << s << "\n" << r.err;
    // Step 1 is announced in every case, while movie_rmse must not appear, which shows that the
    // run stopped at the failing step.
    EXPECT_TRUE(contains(r.out, "step  1  make_dataset")) << r.out;
    EXPECT_FALSE(contains(r.out, "movie_rmse")) << r.out;
    EXPECT_FALSE(file_exists(t / "exp/summary.txt"));
    EXPECT_FALSE(file_exists(t / "exp/summary.json"));
  }
}

// On a 70-column terminal, each step line shows its number out of 14, is redrawn with the
// program's latest output, and is then finished.
TEST(RunExperiment, OnATerminalEachStepLineShowsItsNumberOfTheTotal) {
  // The sleep keeps pack_training running after its first line, so the redrawn running line can
  // show "packing movie 7" before the step fails.
  StubToolkit kit({{"make_dataset", MAKE_RAW},
                   {"pack_training", "echo 'packing movie 7'; sleep 0.6; echo 'cannot go on' >&2; exit 3\n"}});
  TempDir t;
  PtyResult r = run_in_pty(kit.dir / "run_experiment", t.path, {t / "exp"}, 70);
  EXPECT_EQ(r.status, 1);
  // The running line, redrawn in place with the program's latest line, then the
  // finished line; the failing step ends with its own line and the reason.
  EXPECT_TRUE(contains(r.out, "\r\x1b[Kstep  1/14  make_dataset ")) << r.out;
  EXPECT_TRUE(contains(r.out, "\rstep  2/14  pack_training ")) << r.out;
  EXPECT_TRUE(contains(r.out, "packing movie 7\x1b[K")) << r.out;
  // The step name is padded to 28 columns before the result word: pack_training is 13 characters,
  // so 15 spaces follow it.
  EXPECT_TRUE(contains(r.out, "step  2/14  pack_training" + std::string(28 - 13, ' ') + "failed\r\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "step pack_training failed: pack_training exited with status 3")) << r.out;
  EXPECT_TRUE(contains(r.out, "cannot go on")) << r.out;
}
