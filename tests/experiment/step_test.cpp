// experiment_step: the program's exit status, wall time and peak memory in the record,
// its stdout and stderr whole in the step's log files, and on a terminal the step's
// line redrawn in place within the terminal's width.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void write_script(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Drops one trailing newline and splits on tabs; getline yields no field after a final tab, so
// "a\t" gives one field and an empty line gives none.
std::vector<std::string> tab_fields(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string f;
  while (std::getline(in, f, '\t')) out.push_back(f);
  return out;
}

}  // namespace

// For each program, experiment_step must return its exit status, keep its stdout byte for byte in
// the .log and its stderr in the .err, and print nothing of its own on stdout; it must also add
// one five-field line to the record.
TEST(ExperimentStep, RecordsHowTheProgramEndedAndKeepsItsOutputWhole) {
  std::string many;
  // The exact log expected from seq 1 30000, checking that long output is kept whole.
  for (int i = 1; i <= 30000; ++i) many += std::to_string(i) + "\n";
  struct Case {
    std::string body;  // the program; "" for one that does not exist
    std::string dir;   // its folder, relative to the test's
    int status;
    std::string log, err;  // the .log exactly; a part of the .err
  };
  // The first program prints CRLF lines, reports its folder name on stderr to show it ran in
  // --dir, and runs cat, so the test only finishes if the program's stdin reaches end of file; the
  // last two cases expect 127.
  const std::vector<Case> cases = {
      {"printf 'a\\r\\nb\\r\\n'; echo e >&2; basename \"$(pwd)\" >&2; cat\n", "work", 0, "a\r\nb\r\n", "e\nwork\n"},
      {"echo half; exit 3\n", "work", 3, "half\n", ""},
      {"seq 1 30000\n", "work", 0, many, ""},
      {"echo going; kill -9 $$\n", "work", 137, "going\n", ""},
      {"", "work", 127, "", "experiment_step: cannot run "},
      {"exit 0\n", "nowhere", 127, "", "experiment_step: cannot enter "},
  };
  for (const Case& c : cases) {
    TempDir t;
    make_dirs(t / "work");
    // An empty body leaves t/prog absent, which makes a program that cannot be run.
    if (!c.body.empty()) write_script(t / "prog", c.body);
    RunResult r = run_program("experiment_step", t.path,
                              {"--name", "the_step", "--dir", t / c.dir, "--log", t / "05_the_step", "--record",
                               t / "steps.tsv", "--", t / "prog"});
    EXPECT_EQ(r.status, c.status) << c.body << r.err;
    EXPECT_EQ(r.out, "") << "nothing on stdout when it is not a terminal";
    EXPECT_EQ(read_file(t / "05_the_step.log"), c.log) << c.body;
    EXPECT_TRUE(contains(read_file(t / "05_the_step.err"), c.err)) << read_file(t / "05_the_step.err");
    const std::vector<std::string> f = tab_fields(read_file(t / "steps.tsv"));
    ASSERT_EQ(f.size(), 5u) << read_file(t / "steps.tsv");
    EXPECT_EQ(f[0], "the_step");
    EXPECT_EQ(f[1], "prog");
    EXPECT_EQ(f[2], std::to_string(c.status));
    // Wall time need only be non-negative, but peak memory must be positive in every case,
    // including those where the program never ran.
    EXPECT_GE(std::atof(f[3].c_str()), 0.0);
    EXPECT_GT(std::atoll(f[4].c_str()), 0) << "peak memory";
  }
}

// On a 40-column terminal, experiment_step must redraw its line for each output line of the
// program, cut to fit the width, and end by erasing the line, while the log keeps the output
// unchanged.
TEST(ExperimentStep, OnATerminalTheStepLineIsRedrawnInPlaceWithinTheWidth) {
  TempDir t;
  // The log must hold the program's bytes as they were written, including the last line, which has
  // no newline.
  const std::string printed =
      "first line\r\n"
      "a progress line far too long for a terminal of forty columns\r\n"
      "partial without end";
  write_script(t / "prog",
               "printf 'first line\\r\\n'; sleep 0.4\n"
               "printf 'a progress line far too long for a terminal of forty columns\\r\\n'; sleep 0.4\n"
               "printf 'partial without end'; sleep 0.9\n");
  PtyResult r = run_in_pty("experiment_step", t.path,
                           {"--label", "step 3/9  demo", "--log", t / "03_demo", "--", t / "prog"}, 40);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(t / "03_demo.log"), printed);
  // Every drawing: carriage return, the line, erase to its end; the last one erases.
  std::vector<std::string> drawn;
  // Each carriage return in the terminal output starts a drawing that runs to the next
  // erase-to-end sequence, and the text between them is collected.
  for (std::size_t p = 0; (p = r.out.find('\r', p)) != std::string::npos; ++p) {
    std::size_t end = r.out.find("\x1b[K", p);
    ASSERT_NE(end, std::string::npos) << r.out;
    drawn.push_back(r.out.substr(p + 1, end - p - 1));
  }
  ASSERT_GE(drawn.size(), 4u) << r.out;
  EXPECT_EQ(drawn.back(), "");
  EXPECT_EQ(r.out.substr(r.out.size() - 4), "\r\x1b[K");
  bool first = false, long_one = false, partial = false;
  for (std::size_t i = 0; i + 1 < drawn.size(); ++i) {
    const std::string& d = drawn[i];
    // Every drawing except the final erase fits in 39 characters, one fewer than the 40 columns.
    EXPECT_LE(d.size(), 39u) << d;
    EXPECT_EQ(d.rfind("step 3/9  demo", 0), 0u) << d;
    // Each drawing starts with the label, and the program's latest line follows " s" and three
    // spaces.
    first |= contains(d, " s   first line");
    long_one |= contains(d, " s   a progress li") && d.size() == 39;  // cut to the width
    partial |= contains(d, " s   partial");
  }
  EXPECT_TRUE(first && long_one && partial) << r.out;
}
