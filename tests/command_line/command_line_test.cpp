// Every program in build/bin answers --help and --version without touching a file and
// refuses an unknown option with one stderr line and status 2, leaving a planted
// experiment folder exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using ratinglab::TempDir;
using ratinglab::write_file;

// The programs a user runs: everything built into bin/ but the test, fuzz and sample
// executables (the benchmarks' helpers go to bench/bin).
std::vector<std::string> installed_programs() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(RATINGLAB_BIN_DIR)) {
    const std::string n = e.path().filename().string();
    if (!e.is_regular_file() || ::access(e.path().c_str(), X_OK) != 0) continue;
    auto ends = [&](const std::string& s) {
      return n.size() >= s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0;
    };
    if (ends("_tests") || ends("_sample") || n.rfind("fuzz_", 0) == 0 || n.find('.') != n.npos)
      continue;
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An experiment folder with a file of every kind: the working folder, its data/ and a
// dataset folder on the C: drive.
struct Planted {
  TempDir dir;
  std::string work() const { return dir / "work"; }
  Planted() {
    ratinglab::make_dirs(dir / "work/data");
    ratinglab::make_dirs(dir / "drive_c/ratinglab/dataset");
    ratinglab::make_dirs(dir / "download/training_set");
    for (const char* f : {"userdata1.dat", "weights.dat", "weightsb.dat", "swapn2.dat",
                          "catbinweights1.dat", "catbinweights2.dat", "qualifying.txt"})
      write_file(dir / (std::string("drive_c/ratinglab/dataset/") + f), "planted");
    for (const char* f : {"probe.dat", "predictdata.dat", "results.txt"})
      write_file(dir / (std::string("work/") + f), "planted");
    write_file(dir / "work/data/moviestarts.dat", "planted");
    write_file(dir / "download/training_set/mv_0000001.txt", "1:\n6,3,2005-09-06\n");
  }
  // Every path below the folder with its size and modification time.
  std::vector<std::string> snapshot() const {
    std::vector<std::string> rows;
    for (const auto& e : fs::recursive_directory_iterator(dir.path)) {
      struct stat st;
      ::lstat(e.path().c_str(), &st);
      rows.push_back(e.path().string() + " " + std::to_string(st.st_size) + " " +
                     std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  ratinglab::RunResult run(const std::string& program, const std::string& arg) const {
    return ratinglab::run_program(program, work(), {arg},
                                  {{"RATINGLAB_DRIVE_C", dir / "drive_c"}});
  }
};

TEST(CommandLine, EveryProgramAnswersHelpVersionAndRefusesUnknownOptions) {
  const auto programs = installed_programs();
  ASSERT_GE(programs.size(), 20u);
  for (const std::string& p : programs) {
    SCOPED_TRACE(p);
    Planted f;
    const auto before = f.snapshot();
    for (const char* help : {"--help", "-h"}) {
      auto r = f.run(p, help);
      EXPECT_EQ(r.status, 0) << help << ": " << r.err;
      // The tools with options of their own write "usage:", the others "Usage:".
      EXPECT_NE(r.out.find("sage: " + p), std::string::npos) << help << ": " << r.out;
    }
    auto v = f.run(p, "--version");
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out, p + " (ratinglab) " RATINGLAB_VERSION "\n");
    auto bad = f.run(p, "--no-such-option");
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find("--no-such-option"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("--help"), std::string::npos) << bad.err;
    EXPECT_EQ(f.snapshot(), before);
  }
}

}  // namespace
